/*
 * Builds graphic elements and symbols and answers geometric questions about an element in map
 * units. Each factory leaves id 0 for the graphics layer to assign, and it stores the points in
 * the layout the header gives for each kind. bounds, box and hit then read those points, and hit
 * borrows MapFeature's distance code for lines and polygons.
 */
#include "app/map/GraphicElement.h"

#include "app/map/MapFeature.h"

#include <cmath>

namespace trekora::map {

GraphicSymbol GraphicSymbol::redArrow(double angle) {
    GraphicSymbol s;
    s.colour = QColor(255, 0, 0);
    s.fill = QColor(255, 0, 0);
    s.marker = MarkerStyle::Arrow;
    s.size = 8;
    s.angle = angle;
    return s;
}

GraphicSymbol GraphicSymbol::panZone() {
    GraphicSymbol s;
    s.colour = QColor(255, 0, 0);
    s.fill = QColor(0, 0, 0, 0);
    s.line = LineStyle::Hash;
    s.width = 1;
    return s;
}

GraphicElement GraphicElement::marker(QPointF at, GraphicSymbol symbol) {
    return {0, ElementKind::Marker, {at}, 0, symbol};
}
GraphicElement GraphicElement::line(std::vector<QPointF> vertices, GraphicSymbol symbol) {
    return {0, ElementKind::Line, std::move(vertices), 0, symbol};
}
GraphicElement GraphicElement::polygon(std::vector<QPointF> ring, GraphicSymbol symbol) {
    return {0, ElementKind::Polygon, std::move(ring), 0, symbol};
}
GraphicElement GraphicElement::rectangle(const QRectF& box, GraphicSymbol symbol) {
    // The box is normalized first, so the stored corners are always top-left, then bottom-right.
    const QRectF b = box.normalized();
    return {0, ElementKind::Rectangle, {b.topLeft(), b.bottomRight()}, 0, symbol};
}
GraphicElement GraphicElement::circle(QPointF centre, double radius, GraphicSymbol symbol) {
    // A negative radius is stored as its magnitude.
    return {0, ElementKind::Circle, {centre}, std::abs(radius), symbol};
}

QRectF GraphicElement::box() const {
    // With fewer than two points, boundsOf gives a null rectangle when there are none and a
    // zero-size one at a single point.
    if (points.size() < 2)
        return boundsOf(points);
    return QRectF(points[0], points[1]).normalized();
}

QRectF GraphicElement::bounds() const {
    // A circle's bounds are the square around its centre, 2 × radius on a side; every other kind
    // uses its points, so a marker's bounds are its single point.
    if (kind == ElementKind::Circle && !points.empty())
        return QRectF(points[0].x() - radius, points[0].y() - radius, 2 * radius, 2 * radius);
    return boundsOf(points);
}

bool GraphicElement::hit(QPointF p, double tolerance) const {
    if (points.empty())
        return false;
    switch (kind) {
    // A marker's size is in screen units, so only the tolerance counts; a circle or rectangle is
    // hit anywhere inside, plus the tolerance.
    case ElementKind::Marker:
        return std::hypot(p.x() - points[0].x(), p.y() - points[0].y()) <= tolerance;
    case ElementKind::Circle:
        return std::hypot(p.x() - points[0].x(), p.y() - points[0].y()) <= radius + tolerance;
    case ElementKind::Rectangle:
        return box().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p);
    case ElementKind::Line:
    case ElementKind::Polygon: {
        // The vertices become a one-part feature so that featureDistance can measure them; for a
        // polygon it returns 0 inside the ring.
        MapFeature f;
        f.parts.push_back(points);
        const auto geometry =
            kind == ElementKind::Line ? LayerGeometry::Line : LayerGeometry::Polygon;
        return featureDistance(f, geometry, p) <= tolerance;
    }
    }
    return false;
}

} // namespace trekora::map
