/*
 * Holds the view state and derives every conversion from the one transform built by toScreen. That
 * transform shifts map units by the centre, scales them by units per pixel with y flipped, rotates
 * them, then moves them to the window's middle. zoom and pan work by comparing the map points
 * under screen positions before and after the change.
 */
#include "app/map/MapView.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace trekora::map {

void MapView::setSize(QSize size) {
    // An empty size becomes 1 by 1, so the window always has a positive width and height.
    m_size = size.isEmpty() ? QSize(1, 1) : size;
}

void MapView::setUnitsPerPixel(double units) {
    // Zero, negative, infinite and NaN values are ignored, which keeps 1/unitsPerPixel finite and
    // the transform invertible.
    if (units > 0 && std::isfinite(units))
        m_unitsPerPixel = units;
}

QRectF MapView::extent() const {
    const double w = m_size.width() * m_unitsPerPixel;
    const double h = m_size.height() * m_unitsPerPixel;
    return QRectF(m_centre.x() - w / 2, m_centre.y() - h / 2, w, h);
}

void MapView::setExtent(const QRectF& box) {
    const QRectF b = box.normalized();
    if (!std::isfinite(b.width()) || !std::isfinite(b.height()))
        return;
    m_centre = b.center();
    const double ux = b.width() / std::max(1, m_size.width());
    const double uy = b.height() / std::max(1, m_size.height());
    // The larger ratio makes the whole box fit: a 1000 by 500 box in a 400 by 300 window gives 2.5
    // and 1.67. With 2.5 the view shows 1000 by 750. A zero-size box moves the centre but keeps
    // the scale.
    const double units = std::max(ux, uy);
    if (units > 0)
        m_unitsPerPixel = units;
}

void MapView::zoom(double factor, QPointF anchor) {
    if (!(factor > 0))
        return;
    const QPointF before = screenToMap(anchor);
    m_unitsPerPixel /= factor;
    const QPointF after = screenToMap(anchor);
    // With factor 2 at 10 units per pixel the scale becomes 5. The centre then shifts by however
    // far the anchor's map point drifted, which brings that point back under the anchor.
    m_centre += before - after;
}

void MapView::pan(QPointF screenDelta) {
    const QPointF origin = screenToMap(QPointF(0, 0));
    const QPointF moved = screenToMap(screenDelta);
    // Unrotated at 2 units per pixel, a drag of (10, 0) moves the centre 20 units west, so the map
    // follows the pointer. A downward drag moves the centre north.
    m_centre -= moved - origin;
}

QTransform MapView::toScreen() const {
    QTransform t;
    t.translate(m_size.width() / 2.0, m_size.height() / 2.0);
    // Screen y points down, so a counter-clockwise turn of the map is a
    // negative angle for the painter.
    t.rotate(-m_rotation);
    t.scale(1 / m_unitsPerPixel, -1 / m_unitsPerPixel);
    t.translate(-m_centre.x(), -m_centre.y());
    return t;
}

QPointF MapView::screenToMap(QPointF pixel) const {
    return toScreen().inverted().map(pixel);
}

QPointF MapView::mapToScreen(QPointF point) const {
    return toScreen().map(point);
}

QRectF MapView::screenRectToMap(const QRectF& pixels) const {
    return toScreen().inverted().map(QPolygonF(pixels.normalized())).boundingRect();
}

} // namespace trekora::map
