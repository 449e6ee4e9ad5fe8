#pragma once

#include "hosts/MapGeometry.h"
#include "hosts/MapGraphics.h"
#include "hosts/MapLayers.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The map the program draws on and loads from: its own Map window, or QGIS
// through the program's plugin. The map bridge (CArcMap) is written against
// this interface only, so every host offers the same operations with the
// same effects. Every operation that fails throws a MapError (MapError.h)
// with the host's number and description; the bridge reports it.
//
// The focus map is the one map of the host; its active view is the window
// that shows it. Graphics live in the map's basic graphics (layer name empty)
// or in named graphics layers.
namespace trekora::hosts {

class MapHost {
public:
    virtual ~MapHost() = default;

    // --- the map document -------------------------------------------------
    // The host's name in menus and the title: "Map" or "QGIS".
    virtual QString hostName() const = 0;
    // Whether the host has a map document open (the bridge draws nothing
    // without one).
    virtual bool hasDocument() = 0;

    // --- graphics ---------------------------------------------------------
    // Adds one element to a graphics layer (empty name: the basic graphics).
    virtual GraphicId addGraphic(const QString& layer, const Graphic& graphic) = 0;
    // Adds many elements in one call (the ids in the same order).
    virtual std::vector<GraphicId> addGraphics(const QString& layer,
                                               const std::vector<Graphic>& graphics) = 0;
    // An element as the host holds it; unset symbol parts come back filled
    // with the host's defaults (a marker's size, for instance).
    virtual Graphic graphic(GraphicId id) = 0;
    // Replaces an element's geometry and symbol in place.
    virtual void updateGraphic(GraphicId id, const Graphic& graphic) = 0;
    virtual void deleteGraphic(GraphicId id) = 0;
    // The selected elements of the basic graphics, in selection order.
    virtual std::vector<Graphic> selectedGraphics() = 0;

    // Named graphics layers of the focus map.
    virtual bool hasGraphicsLayer(const QString& name) = 0;
    virtual void addGraphicsLayer(const QString& name) = 0;
    // New graphics the user draws go to the active graphics layer.
    virtual void setActiveGraphicsLayer(const QString& name) = 0;
    // Removes the layer with all its elements.
    virtual void deleteGraphicsLayer(const QString& name) = 0;

    // --- geometry ---------------------------------------------------------
    virtual MapGeometry project(const MapGeometry& geometry, const SpatialReference& from,
                                const SpatialReference& to) = 0;
    // Simplifies the paths or rings so that no vertex moves further than
    // `maxOffset` (map units).
    virtual MapGeometry generalize(const MapGeometry& geometry, double maxOffset) = 0;
    // Planar length (perimeter) and area in the geometry's units.
    virtual double length(const MapGeometry& geometry) = 0;
    virtual double area(const MapGeometry& geometry) = 0;

    // --- spatial reference ------------------------------------------------
    // The focus map's coordinate system (kind None when it has none).
    virtual SpatialReference mapSpatialReference() = 0;
    // Geographic WGS 84 (factory code 4326).
    virtual SpatialReference geographicWgs84() = 0;

    // --- layers and feature classes ---------------------------------------
    // Opens a feature class in its workspace; throws when it cannot.
    virtual FeatureClassInfo openFeatureClass(const FeatureClassRef& ref) = 0;
    virtual void addField(const FeatureClassRef& ref, const FieldSpec& field) = 0;
    // Adds several fields; a host that can, does it in one transaction.
    virtual void addFields(const FeatureClassRef& ref, const std::vector<FieldSpec>& fields) {
        for (const FieldSpec& field : fields)
            addField(ref, field);
    }
    // Drops the spatial index over the shape field and builds a new one under
    // `name` (a shapefile's .qix, a GeoPackage's R-tree).
    virtual void rebuildSpatialIndex(const FeatureClassRef& ref, const QString& name) = 0;
    // Appends the features in one transaction: when it throws, the feature
    // class is as it was. Returns the number written.
    virtual qint64 insertFeatures(const FeatureClassRef& ref,
                                  const std::vector<NewFeature>& features) = 0;
    // The selected layer of the focus map, if any.
    virtual std::optional<LayerInfo> selectedLayer() = 0;
    // Every layer of the focus map in the map's order, members of group
    // layers included.
    virtual std::vector<LayerInfo> layers() = 0;
    // The features of a feature layer: its selected ones when `selectedOnly`.
    virtual qint64 selectionCount(const LayerInfo& layer) = 0;
    virtual std::vector<Feature> features(const LayerInfo& layer, bool selectedOnly) = 0;
    virtual void addLayer(const LayerSpec& layer) = 0;

    // --- the catalogue dialog ---------------------------------------------
    // Lets the user choose an existing feature class of the given shape type
    // (a .gpkg file, then one of its feature classes); nothing on Cancel.
    virtual std::optional<CatalogueChoice> chooseFeatureClass(const QString& title,
                                                              const QString& buttonCaption,
                                                              GeometryType shapeType,
                                                              const QString& startPath) = 0;

    // --- the field calculator ---------------------------------------------
    // Computes `calculation` for every feature of the class into its target
    // field, which must exist.
    virtual void calculateField(const FeatureClassRef& ref,
                                const FieldCalculation& calculation) = 0;

    // --- the view ---------------------------------------------------------
    // The visible extent in map units.
    virtual MapEnvelope extent() = 0;
    virtual void setExtent(const MapEnvelope& extent) = 0;
    // Display rotation in degrees, counter-clockwise.
    virtual double rotation() = 0;
    virtual void setRotation(double degrees) = 0;
    // Redraws everything.
    virtual void refresh() = 0;
    // Redraws only the graphics, within `area` (the whole view when unset).
    virtual void refreshGraphics(const std::optional<MapEnvelope>& area) = 0;
    // Redraws one layer (by name).
    virtual void redrawLayer(const QString& name) = 0;
};

} // namespace trekora::hosts
