#pragma once

#include "app/map/GraphicsLayer.h"
#include "app/map/MapLayer.h"
#include "app/map/MapSystem.h"
#include "app/map/MapView.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

// The map behind the Map window: its coordinate system, feature layers with
// a selected one, named graphics layers, and the view. It knows nothing of
// widgets; the window paints it and forwards the user's gestures.
namespace trekora::map {

// What changed, so a painter redraws only what it must.
enum class MapChange { Layers, Graphics, View, Selection };

class MapModel {
public:
    MapModel();

    // --- coordinate system --------------------------------------------------
    const MapSystem& system() const { return m_system; }
    // Converts every layer into the new system; the view is left alone.
    // False with `error` when a layer cannot be converted (it keeps its
    // coordinates as they were).
    bool setSystem(const MapSystem& system, QString* error = nullptr);

    // --- feature layers -------------------------------------------------------
    const std::deque<MapLayer>& layers() const { return m_layers; }
    // Adds the layer on top, converted into the map's system (a layer of an
    // unknown system is taken as being in it), and selects it. Returns its
    // index, or -1 with `error` when it cannot be converted.
    int addLayer(MapLayer layer, QString* error = nullptr);
    void removeLayer(int index);
    MapLayer* layer(int index);
    int findLayer(const QString& name) const;
    // The selected layer of the layer list, or -1.
    int selectedLayer() const { return m_selectedLayer; }
    void setSelectedLayer(int index);

    // --- graphics -------------------------------------------------------------
    // The map's own graphics: the layer with the empty name, always there.
    GraphicsLayer& graphics() { return m_graphics.front(); }
    const std::deque<GraphicsLayer>& graphicsLayers() const { return m_graphics; }
    // The graphics layer of that name, or nullptr.
    GraphicsLayer* findGraphicsLayer(const QString& name);
    // The layer of that name, added when missing.
    GraphicsLayer& graphicsLayer(const QString& name);
    bool removeGraphicsLayer(const QString& name);
    // Tells painters that a layer's features changed in place.
    void layersChanged() { notify(MapChange::Layers); }
    // Tells painters that a graphic changed in place.
    void graphicsChanged() { notify(MapChange::Graphics); }

    // --- view -----------------------------------------------------------------
    MapView& view() { return m_view; }
    const MapView& view() const { return m_view; }
    QRectF fullExtent() const;
    void setExtent(const QRectF& box);
    void zoomToFullExtent();
    void setRotation(double degrees);
    void viewChanged() { notify(MapChange::View); }

    // --- selection ------------------------------------------------------------
    // Selects by a click at a map point (the features of the selected layer
    // and the graphics under it; `tolerance` in map units) or by a box. Adding
    // keeps what was selected. Returns how many things are now selected.
    int selectAt(QPointF point, double tolerance, bool adding = false);
    int selectIn(const QRectF& box, bool adding = false);
    void clearSelection();
    // Selected graphics of every graphics layer, in layer order.
    std::vector<const GraphicElement*> selectedGraphics() const;

    // Called after every change.
    std::function<void(MapChange)> onChange;

private:
    void notify(MapChange change);

    MapSystem m_system;
    std::deque<MapLayer> m_layers;
    int m_selectedLayer = -1;
    std::deque<GraphicsLayer> m_graphics;
    MapView m_view;
};

} // namespace trekora::map
