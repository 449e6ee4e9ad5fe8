#pragma once

#include "hosts/MapHost.h"
#include "hosts/QgisChannel.h"

namespace trekora::hosts {

// QGIS as the map host, through the program's plugin (data/qgis): every
// operation is one request over the plugin's socket (QgisChannel). Graphics
// are the plugin's annotation items, feature classes its vector layers, the
// view its map canvas. When QGIS goes away during a call, the call throws
// MapError kHostUnavailable and the host is no longer present.
class QgisHost : public MapHost {
public:
    // `socketName`: the plugin's socket, qgis::socketName() for this user.
    explicit QgisHost(QString socketName);

    // Connects when not connected; true while a compatible plugin answers.
    bool present();
    QgisChannel& channel() { return m_channel; }

    QString hostName() const override { return QStringLiteral("QGIS"); }
    bool hasDocument() override;

    GraphicId addGraphic(const QString& layer, const Graphic& graphic) override;
    std::vector<GraphicId> addGraphics(const QString& layer,
                                       const std::vector<Graphic>& graphics) override;
    Graphic graphic(GraphicId id) override;
    void updateGraphic(GraphicId id, const Graphic& graphic) override;
    void deleteGraphic(GraphicId id) override;
    std::vector<Graphic> selectedGraphics() override;
    bool hasGraphicsLayer(const QString& name) override;
    void addGraphicsLayer(const QString& name) override;
    void setActiveGraphicsLayer(const QString& name) override;
    void deleteGraphicsLayer(const QString& name) override;

    MapGeometry project(const MapGeometry& geometry, const SpatialReference& from,
                        const SpatialReference& to) override;
    MapGeometry generalize(const MapGeometry& geometry, double maxOffset) override;
    double length(const MapGeometry& geometry) override;
    double area(const MapGeometry& geometry) override;

    SpatialReference mapSpatialReference() override;
    SpatialReference geographicWgs84() override;

    FeatureClassInfo openFeatureClass(const FeatureClassRef& ref) override;
    void addField(const FeatureClassRef& ref, const FieldSpec& field) override;
    void addFields(const FeatureClassRef& ref, const std::vector<FieldSpec>& fields) override;
    void rebuildSpatialIndex(const FeatureClassRef& ref, const QString& name) override;
    qint64 insertFeatures(const FeatureClassRef& ref,
                          const std::vector<NewFeature>& features) override;
    std::optional<LayerInfo> selectedLayer() override;
    std::vector<LayerInfo> layers() override;
    qint64 selectionCount(const LayerInfo& layer) override;
    std::vector<Feature> features(const LayerInfo& layer, bool selectedOnly) override;
    void addLayer(const LayerSpec& layer) override;

    std::optional<CatalogueChoice> chooseFeatureClass(const QString& title,
                                                      const QString& buttonCaption,
                                                      GeometryType shapeType,
                                                      const QString& startPath) override;
    void calculateField(const FeatureClassRef& ref, const FieldCalculation& calculation) override;

    MapEnvelope extent() override;
    void setExtent(const MapEnvelope& extent) override;
    double rotation() override;
    void setRotation(double degrees) override;
    void refresh() override;
    void refreshGraphics(const std::optional<MapEnvelope>& area) override;
    void redrawLayer(const QString& name) override;

private:
    QgisChannel m_channel;
};

} // namespace trekora::hosts
