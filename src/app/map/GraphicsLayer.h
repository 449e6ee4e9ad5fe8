#pragma once

#include "app/map/GraphicElement.h"

#include <QString>
#include <set>
#include <vector>

// A named layer of graphics over the map (the map's own graphics are the
// layer with the empty name). Elements keep their id while they live.
namespace trekora::map {

class GraphicsLayer {
public:
    explicit GraphicsLayer(QString name = {}) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    const std::vector<GraphicElement>& elements() const { return m_elements; }
    bool empty() const { return m_elements.empty(); }

    // Adds the element and returns its new id.
    int add(GraphicElement element);
    // nullptr when there is no element of that id.
    const GraphicElement* find(int id) const;
    GraphicElement* find(int id);
    bool remove(int id);
    void clear();

    std::vector<int> elementsAt(QPointF p, double tolerance) const;
    std::vector<int> elementsIn(const QRectF& box) const;

    const std::set<int>& selection() const { return m_selection; }
    void setSelection(std::set<int> ids);

    // Counts changes, so a painter knows when its picture is stale.
    quint64 revision() const { return m_revision; }
    void touch() { ++m_revision; }

private:
    QString m_name;
    std::vector<GraphicElement> m_elements;
    std::set<int> m_selection;
    int m_nextId = 1;
    quint64 m_revision = 0;
};

} // namespace trekora::map
