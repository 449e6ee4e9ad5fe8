#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <vector>

// A graphic drawn over the map's layers: a marker, line, polygon, rectangle
// or circle, in map units, with its symbol.
namespace trekora::map {

enum class ElementKind { Marker, Line, Polygon, Rectangle, Circle };
enum class MarkerStyle { Circle, Square, Cross, Diamond, Arrow };
enum class LineStyle { Solid, Dash, Hash };

struct GraphicSymbol {
    QColor colour = QColor(0, 0, 0);  // marker, line and outline
    QColor fill = QColor(0, 0, 0, 0); // polygon, rectangle and circle; alpha 0: none
    double size = 8;                  // marker size in points
    double width = 1;                 // line width in points
    double angle = 0;                 // marker angle, degrees counter-clockwise from east
    MarkerStyle marker = MarkerStyle::Circle;
    LineStyle line = LineStyle::Solid;

    // The red arrow of the live position.
    static GraphicSymbol redArrow(double angle);
    // The red hashed outline without fill of the pan zone.
    static GraphicSymbol panZone();
};

struct GraphicElement {
    int id = 0; // unique within its graphics layer, from 1
    ElementKind kind = ElementKind::Marker;
    // Marker: one point. Line: the vertices. Polygon: the closed ring.
    // Rectangle: two opposite corners. Circle: the centre.
    std::vector<QPointF> points;
    double radius = 0; // circle, map units
    GraphicSymbol symbol;

    static GraphicElement marker(QPointF at, GraphicSymbol symbol = {});
    static GraphicElement line(std::vector<QPointF> vertices, GraphicSymbol symbol = {});
    static GraphicElement polygon(std::vector<QPointF> ring, GraphicSymbol symbol = {});
    static GraphicElement rectangle(const QRectF& box, GraphicSymbol symbol = {});
    static GraphicElement circle(QPointF centre, double radius, GraphicSymbol symbol = {});

    // Map units; a marker's box is its point (its size is in screen units).
    QRectF bounds() const;
    // The rectangle of a rectangle element (normalized).
    QRectF box() const;
    // Whether `p` hits the element within `tolerance` map units (inside an
    // area, near a line or outline, near a marker).
    bool hit(QPointF p, double tolerance) const;
};

} // namespace trekora::map
