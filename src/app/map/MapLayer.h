#pragma once

#include "app/map/MapFeature.h"
#include "app/map/MapSystem.h"

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

// One feature layer of the map: where it came from, its own coordinate
// system, and its features converted into the map's system.
namespace trekora::map {

enum class LayerSource { Shapefile, GeoPackage, Memory };

class MapLayer {
public:
    QString name;
    QString path;      // the .shp or .gpkg file
    QString tableName; // the feature class inside a GeoPackage
    LayerSource source = LayerSource::Memory;
    LayerGeometry geometry = LayerGeometry::Point;
    MapSystem system;   // the layer's own system
    QStringList fields; // field names, in the features' value order
    bool visible = true;
    // The file's modification time and size when it was read, so a refresh
    // can tell that it was written to since.
    QString fileStamp;
    // The field whose value names the file the identify tool opens.
    QString hotlink = QStringLiteral("filename");

    const std::vector<MapFeature>& features() const { return m_features; }
    // Features in the layer's own system; converted by `setMapSystem`.
    void setFeatures(std::vector<MapFeature> sourceFeatures);
    // Converts the kept source coordinates into `mapSystem`; false with
    // `error` when PROJ cannot use a definition (the features keep their
    // source coordinates then).
    bool setMapSystem(const MapSystem& mapSystem, QString* error = nullptr);
    QRectF extent() const { return m_extent; }
    int vertexCount() const;

    // Index of the field (case-insensitive), or -1.
    int fieldIndex(const QString& fieldName) const;
    // The index of the hot-link field, or -1 when the layer has none.
    int hotlinkField() const { return hotlink.isEmpty() ? -1 : fieldIndex(hotlink); }

    // The feature nearest to `p` within `tolerance` map units, or -1.
    int featureAt(QPointF p, double tolerance) const;
    // Features whose geometry touches the rectangle (points inside it).
    std::vector<int> featuresIn(const QRectF& box) const;

    const std::set<int>& selection() const { return m_selection; }
    void setSelection(std::set<int> selection) { m_selection = std::move(selection); }
    void clearSelection() { m_selection.clear(); }

private:
    std::vector<MapFeature> m_source;
    std::vector<MapFeature> m_features;
    QRectF m_extent;
    std::set<int> m_selection;
    void updateExtent();
};

} // namespace trekora::map
