/*
 * Holds the map's state and keeps layer indices, selections and coordinate systems consistent as
 * layers come and go. Each mutator ends in notify with a MapChange, so a listener set in onChange
 * can redraw only what changed; clearSelection alone sends nothing and leaves that to its callers.
 * Layers live in deques, whose insertions at the back keep references from layer(), graphics() and
 * graphicsLayer() valid. The unnamed graphics layer made in the constructor stays first for good,
 * which graphics() relies on.
 */
#include "app/map/MapModel.h"

namespace trekora::map {

MapModel::MapModel() {
    m_graphics.emplace_back();
}

// Layers with an unknown system are not converted. Every layer is tried even after a failure, so
// `error` holds the text of the last layer that failed.
bool MapModel::setSystem(const MapSystem& system, QString* error) {
    m_system = system;
    bool ok = true;
    for (MapLayer& layer : m_layers)
        if (layer.system.known() && !layer.setMapSystem(m_system, error))
            ok = false;
    notify(MapChange::Layers);
    return ok;
}

// A layer without a known system adopts the map's and is stored unconverted; on a failed
// conversion nothing is added and the selected layer stays as it was.
int MapModel::addLayer(MapLayer layer, QString* error) {
    if (!layer.system.known())
        layer.system = m_system;
    else if (!layer.setMapSystem(m_system, error))
        return -1;
    m_layers.push_back(std::move(layer));
    m_selectedLayer = static_cast<int>(m_layers.size()) - 1;
    notify(MapChange::Layers);
    return m_selectedLayer;
}

void MapModel::removeLayer(int index) {
    if (index < 0 || index >= static_cast<int>(m_layers.size()))
        return;
    m_layers.erase(m_layers.begin() + index);
    // When the selected layer itself goes, the first remaining layer becomes selected, or -1 when
    // none is left; with four layers, selected 2 and layer 0 removed, it moves down to 1.
    if (m_selectedLayer >= static_cast<int>(m_layers.size()) || m_selectedLayer == index)
        m_selectedLayer = m_layers.empty() ? -1 : 0;
    else if (m_selectedLayer > index)
        --m_selectedLayer;
    notify(MapChange::Layers);
}

MapLayer* MapModel::layer(int index) {
    if (index < 0 || index >= static_cast<int>(m_layers.size()))
        return nullptr;
    return &m_layers[static_cast<std::size_t>(index)];
}

int MapModel::findLayer(const QString& name) const {
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void MapModel::setSelectedLayer(int index) {
    // Any index outside the list, such as -1, clears the selection of layer.
    m_selectedLayer = (index >= 0 && index < static_cast<int>(m_layers.size())) ? index : -1;
    notify(MapChange::Selection);
}

GraphicsLayer* MapModel::findGraphicsLayer(const QString& name) {
    for (GraphicsLayer& g : m_graphics)
        if (g.name() == name)
            return &g;
    return nullptr;
}

// Creating a missing layer sends a Graphics change; returning an existing one sends nothing.
GraphicsLayer& MapModel::graphicsLayer(const QString& name) {
    if (GraphicsLayer* g = findGraphicsLayer(name))
        return *g;
    m_graphics.emplace_back(name);
    notify(MapChange::Graphics);
    return m_graphics.back();
}

bool MapModel::removeGraphicsLayer(const QString& name) {
    // The search starts at 1, so the map's own graphics layer cannot be removed.
    for (std::size_t i = 1; i < m_graphics.size(); ++i)
        if (m_graphics[i].name() == name) {
            m_graphics.erase(m_graphics.begin() + static_cast<std::ptrdiff_t>(i));
            notify(MapChange::Graphics);
            return true;
        }
    return false;
}

QRectF MapModel::fullExtent() const {
    QRectF box;
    // Hidden or empty feature layers are left out, while every graphic of every graphics layer
    // counts, whatever its visibility.
    for (const MapLayer& layer : m_layers)
        if (layer.visible && !layer.features().empty())
            box = unite(box, layer.extent());
    for (const GraphicsLayer& g : m_graphics)
        for (const GraphicElement& e : g.elements())
            box = unite(box, e.bounds());
    return box;
}

void MapModel::setExtent(const QRectF& box) {
    m_view.setExtent(box);
    notify(MapChange::View);
}

void MapModel::zoomToFullExtent() {
    QRectF box = fullExtent();
    if (box.isEmpty()) {
        // A single point or a line along an axis: a small frame around it.
        const double pad = std::max({box.width(), box.height(), 1.0}) * 0.5;
        box = box.adjusted(-pad, -pad, pad, pad);
    } else {
        // A 5% margin on each side: a 200 by 100 box becomes 220 by 110.
        const double padX = box.width() * 0.05, padY = box.height() * 0.05;
        box = box.adjusted(-padX, -padY, padX, padY);
    }
    setExtent(box);
}

void MapModel::setRotation(double degrees) {
    m_view.setRotation(degrees);
    notify(MapChange::View);
}

int MapModel::selectAt(QPointF point, double tolerance, bool adding) {
    // Without adding, everything is cleared first, so a click on empty ground clears all
    // selections.
    if (!adding)
        clearSelection();
    int count = 0;
    if (MapLayer* selected = layer(m_selectedLayer)) {
        std::set<int> ids = selected->selection();
        const int hit = selected->featureAt(point, tolerance);
        if (hit >= 0)
            ids.insert(hit);
        selected->setSelection(ids);
        // The count is the total selection size over the selected feature layer and every graphics
        // layer, not only what this click hit.
        count += static_cast<int>(ids.size());
    }
    for (GraphicsLayer& g : m_graphics) {
        std::set<int> ids = g.selection();
        for (int id : g.elementsAt(point, tolerance))
            ids.insert(id);
        g.setSelection(ids);
        count += static_cast<int>(ids.size());
    }
    notify(MapChange::Selection);
    return count;
}

int MapModel::selectIn(const QRectF& box, bool adding) {
    if (!adding)
        clearSelection();
    int count = 0;
    if (MapLayer* selected = layer(m_selectedLayer)) {
        std::set<int> ids = selected->selection();
        for (int i : selected->featuresIn(box))
            ids.insert(i);
        selected->setSelection(ids);
        count += static_cast<int>(ids.size());
    }
    for (GraphicsLayer& g : m_graphics) {
        std::set<int> ids = g.selection();
        for (int id : g.elementsIn(box))
            ids.insert(id);
        g.setSelection(ids);
        count += static_cast<int>(ids.size());
    }
    notify(MapChange::Selection);
    return count;
}

void MapModel::clearSelection() {
    for (MapLayer& layer : m_layers)
        layer.clearSelection();
    for (GraphicsLayer& g : m_graphics)
        if (!g.selection().empty())
            g.setSelection({});
}

std::vector<const GraphicElement*> MapModel::selectedGraphics() const {
    std::vector<const GraphicElement*> out;
    for (const GraphicsLayer& g : m_graphics)
        for (int id : g.selection())
            if (const GraphicElement* e = g.find(id))
                out.push_back(e);
    return out;
}

void MapModel::notify(MapChange change) {
    // Does nothing while no listener is set.
    if (onChange)
        onChange(change);
}

} // namespace trekora::map
