/*
 * Implements the hosts::MapHost interface on top of one frmMap window, so callers can add
 * graphics, manage graphics layers, read and write feature classes and move the view without
 * knowing about the window. Each graphic added through the host gets an id from m_nextId, and
 * m_graphics records which layer and element it went to, together with the graphic as stored.
 * Feature-class calls go through the m_store member rather than the window. setActiveGraphicsLayer
 * records its choice in m_activeLayer, which activeGraphicsLayer() reads back.
 */
#pragma once

#include "hosts/GdalFeatureStore.h"
#include "hosts/MapHost.h"

#include <QString>
#include <map>

namespace trekora {

class frmMap;

// The map host that is always there: the program's own Map window. Graphics
// and layers go into the window's map model; feature classes are read and
// written on disk through GDAL; the view is the window's canvas.
class MapWindowHost : public hosts::MapHost {
public:
    // Only a reference is kept, so the window must outlive the host; MapWindowLink resets the host
    // before it deletes the window.
    explicit MapWindowHost(frmMap& window) : m_window(window) {}

    // The marker size (points) an element gets when its symbol sets none.
    static constexpr double kDefaultMarkerSize = 8;

    QString hostName() const override { return QStringLiteral("Map"); }
    // The window itself serves as the document, so this host always reports one.
    bool hasDocument() override { return true; }

    hosts::GraphicId addGraphic(const QString& layer, const hosts::Graphic& graphic) override;
    std::vector<hosts::GraphicId> addGraphics(const QString& layer,
                                              const std::vector<hosts::Graphic>& graphics) override;
    hosts::Graphic graphic(hosts::GraphicId id) override;
    void updateGraphic(hosts::GraphicId id, const hosts::Graphic& graphic) override;
    void deleteGraphic(hosts::GraphicId id) override;
    std::vector<hosts::Graphic> selectedGraphics() override;
    bool hasGraphicsLayer(const QString& name) override;
    void addGraphicsLayer(const QString& name) override;
    void setActiveGraphicsLayer(const QString& name) override;
    void deleteGraphicsLayer(const QString& name) override;

    hosts::MapGeometry project(const hosts::MapGeometry& geometry,
                               const hosts::SpatialReference& from,
                               const hosts::SpatialReference& to) override;
    hosts::MapGeometry generalize(const hosts::MapGeometry& geometry, double maxOffset) override;
    double length(const hosts::MapGeometry& geometry) override;
    double area(const hosts::MapGeometry& geometry) override;

    hosts::SpatialReference mapSpatialReference() override;
    hosts::SpatialReference geographicWgs84() override;

    hosts::FeatureClassInfo openFeatureClass(const hosts::FeatureClassRef& ref) override;
    void addField(const hosts::FeatureClassRef& ref, const hosts::FieldSpec& field) override;
    void addFields(const hosts::FeatureClassRef& ref,
                   const std::vector<hosts::FieldSpec>& fields) override;
    void rebuildSpatialIndex(const hosts::FeatureClassRef& ref, const QString& name) override;
    qint64 insertFeatures(const hosts::FeatureClassRef& ref,
                          const std::vector<hosts::NewFeature>& features) override;
    std::optional<hosts::LayerInfo> selectedLayer() override;
    std::vector<hosts::LayerInfo> layers() override;
    qint64 selectionCount(const hosts::LayerInfo& layer) override;
    std::vector<hosts::Feature> features(const hosts::LayerInfo& layer, bool selectedOnly) override;
    void addLayer(const hosts::LayerSpec& layer) override;

    std::optional<hosts::CatalogueChoice> chooseFeatureClass(const QString& title,
                                                             const QString& buttonCaption,
                                                             hosts::GeometryType shapeType,
                                                             const QString& startPath) override;
    void calculateField(const hosts::FeatureClassRef& ref,
                        const hosts::FieldCalculation& calculation) override;

    hosts::MapEnvelope extent() override;
    void setExtent(const hosts::MapEnvelope& extent) override;
    double rotation() override;
    void setRotation(double degrees) override;
    void refresh() override;
    void refreshGraphics(const std::optional<hosts::MapEnvelope>& area) override;
    void redrawLayer(const QString& name) override;

    // Returns a reference to the member, valid only while this host lives.
    const QString& activeGraphicsLayer() const { return m_activeLayer; }

private:
    // Locates one graphic handed out by this host: the graphics layer it went into and its element
    // index there.
    struct Where {
        QString layer;
        int element = 0;
        hosts::Graphic graphic; // as given, the host's defaults filled in
    };
    // Looks up an id's record in m_graphics; the reference stays valid across later insertions
    // because std::map nodes do not move.
    Where& where(hosts::GraphicId id);
    int modelLayer(const hosts::LayerInfo& layer) const;

    frmMap& m_window;
    // Feature classes on disk; keeps the last GeoPackage open between calls.
    hosts::GdalFeatureStore m_store;
    // Ordered by id, one entry per graphic this host created and still tracks.
    std::map<hosts::GraphicId, Where> m_graphics;
    // The id the next added graphic receives; counting starts at 1.
    hosts::GraphicId m_nextId = 1;
    // The graphics layer last passed to setActiveGraphicsLayer.
    QString m_activeLayer;
};

} // namespace trekora
