/*
 * Keeps a named list of graphic elements in insertion order, together with the ids of the selected
 * ones. Every change bumps a revision counter, so painters can tell when to redraw. Ids come from
 * a counter that only grows, so an id is never handed out twice, not even after clear.
 */
#include "app/map/GraphicsLayer.h"

#include "app/map/MapFeature.h"

#include <algorithm>

namespace trekora::map {

int GraphicsLayer::add(GraphicElement element) {
    element.id = m_nextId++;
    m_elements.push_back(std::move(element));
    touch();
    return m_elements.back().id;
}

const GraphicElement* GraphicsLayer::find(int id) const {
    for (const GraphicElement& e : m_elements)
        if (e.id == id)
            return &e;
    return nullptr;
}

GraphicElement* GraphicsLayer::find(int id) {
    // The revision is bumped even when no element matches.
    touch(); // the caller may change it
    for (GraphicElement& e : m_elements)
        if (e.id == id)
            return &e;
    return nullptr;
}

bool GraphicsLayer::remove(int id) {
    const auto it = std::find_if(m_elements.begin(), m_elements.end(),
                                 [id](const GraphicElement& e) { return e.id == id; });
    if (it == m_elements.end())
        return false;
    m_elements.erase(it);
    // The id also leaves the selection, so the selection does not keep the removed element's id.
    m_selection.erase(id);
    touch();
    return true;
}

void GraphicsLayer::clear() {
    m_elements.clear();
    m_selection.clear();
    touch();
}

// Every element that is hit is returned, in insertion order.
std::vector<int> GraphicsLayer::elementsAt(QPointF p, double tolerance) const {
    std::vector<int> out;
    for (const GraphicElement& e : m_elements)
        if (e.hit(p, tolerance))
            out.push_back(e.id);
    return out;
}

std::vector<int> GraphicsLayer::elementsIn(const QRectF& box) const {
    // Markers have a point as their bounds, so a marker is selected when its point lies in the
    // box.
    const QRectF b = box.normalized();
    std::vector<int> out;
    for (const GraphicElement& e : m_elements) {
        const QRectF eb = e.bounds();
        // Wholly inside the box, as drawing programs select by a rubber band.
        if (eb.left() >= b.left() && eb.right() <= b.right() && eb.top() >= b.top() &&
            eb.bottom() <= b.bottom())
            out.push_back(e.id);
    }
    return out;
}

// The ids are taken as given, without checking that elements with those ids exist.
void GraphicsLayer::setSelection(std::set<int> ids) {
    m_selection = std::move(ids);
    touch();
}

} // namespace trekora::map
