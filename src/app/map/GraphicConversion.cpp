/*
 * Converts between the host's graphics, whose symbol parts may be unset, and the map's
 * GraphicElement values. withDefaults fills in the unset parts, elementOf turns a graphic into the
 * element that draws it, and graphicOf describes an element as a graphic again. pointsOf and
 * geometryOf move coordinates between the two point types. Transparency crosses over differently
 * for the outline and the fill, and graphicOf inverts exactly the mapping elementOf uses, so a
 * change to one rule must be made in both.
 */
#include "app/map/GraphicConversion.h"

#include <algorithm>

namespace trekora::map {

namespace {

const hosts::Rgb kBlack{0, 0, 0};

// Alpha outside 0..255 is clamped, so 255 minus a transparency above 255 gives 0 rather than a
// negative alpha.
QColor colourOf(const hosts::Rgb& rgb, int alpha = 255) {
    return QColor(rgb.red, rgb.green, rgb.blue, std::clamp(alpha, 0, 255));
}

hosts::Rgb rgbOf(const QColor& c) {
    return {c.red(), c.green(), c.blue()};
}

} // namespace

// Copies the points in the order geometry.points() returns them; the result keeps no part
// boundaries.
std::vector<QPointF> pointsOf(const hosts::MapGeometry& geometry) {
    std::vector<QPointF> out;
    for (const hosts::MapPoint& p : geometry.points())
        out.emplace_back(p.x, p.y);
    return out;
}

// All points become one part; with no points the geometry has no parts at all rather than one
// empty part.
hosts::MapGeometry geometryOf(const std::vector<QPointF>& points, hosts::GeometryType type) {
    hosts::MapGeometry g;
    g.type = type;
    std::vector<hosts::MapPoint> part;
    for (const QPointF& p : points)
        part.push_back({p.x(), p.y()});
    if (!part.empty())
        g.parts.push_back(std::move(part));
    return g;
}

hosts::Graphic withDefaults(const hosts::Graphic& graphic, double defaultMarkerSize) {
    hosts::Graphic g = graphic;
    hosts::GraphicSymbol& s = g.symbol;
    if (!s.colour)
        s.colour = kBlack;
    // Only markers get the default size; lines and areas keep theirs unset.
    if (g.kind == hosts::GraphicKind::Marker && !s.size)
        s.size = defaultMarkerSize;
    if (g.kind != hosts::GraphicKind::Marker && g.kind != hosts::GraphicKind::Line) {
        // The colour was set just above, so an area's outline defaults to its main colour, and a
        // fill transparency of 0 means elementOf draws no fill.
        if (!s.outlineColour)
            s.outlineColour = *s.colour;
        if (!s.fillColour)
            s.fillColour = kBlack;
        if (!s.fillTransparency)
            s.fillTransparency = 0;
    }
    return g;
}

GraphicElement elementOf(const hosts::Graphic& graphic) {
    const hosts::GraphicSymbol& s = graphic.symbol;
    GraphicSymbol symbol;
    symbol.colour = colourOf(s.colour.value_or(kBlack));
    // The default of 8 matches GraphicSymbol's own size default.
    symbol.size = s.size.value_or(8);
    symbol.angle = s.angle;
    // Host marker styles other than Arrow all become a circle, and any outline style other than
    // Hashed becomes solid.
    symbol.marker =
        s.marker == hosts::MarkerStyle::Arrow ? MarkerStyle::Arrow : MarkerStyle::Circle;
    symbol.line = s.outline == hosts::LineStyle::Hashed ? LineStyle::Hash : LineStyle::Solid;
    const std::vector<QPointF> points = pointsOf(graphic.geometry);
    switch (graphic.kind) {
    case hosts::GraphicKind::Marker:
        // An arrow is filled in its own colour; other markers keep GraphicSymbol's default fill,
        // whose alpha is 0.
        if (symbol.marker == MarkerStyle::Arrow)
            symbol.fill = symbol.colour;
        return GraphicElement::marker(points.empty() ? QPointF() : points.front(), symbol);
    case hosts::GraphicKind::Line:
        return GraphicElement::line(points, symbol);
    default:
        break;
    }
    // Areas: the outline in its own colour and transparency, the fill as
    // opaque as its transparency value says (0: no fill).
    symbol.colour =
        colourOf(s.outlineColour.value_or(s.colour.value_or(kBlack)), 255 - s.outlineTransparency);
    // The outline alpha is 255 minus its transparency, but the fill transparency is used as the
    // alpha itself: outlineTransparency 55 gives alpha 200, and fillTransparency 128 gives a
    // half-opaque fill.
    symbol.fill = colourOf(s.fillColour.value_or(kBlack), s.fillTransparency.value_or(0));
    switch (graphic.kind) {
    case hosts::GraphicKind::Polygon:
        return GraphicElement::polygon(points, symbol);
    case hosts::GraphicKind::Rectangle: {
        // The rectangle spans the geometry's bounds, whatever shape the geometry has.
        const hosts::MapEnvelope e = graphic.geometry.bounds();
        return GraphicElement::rectangle(QRectF(QPointF(e.xMin, e.yMin), QPointF(e.xMax, e.yMax)),
                                         symbol);
    }
    // Circles and any other kind land here: the first point is the centre, or the origin when
    // there are no points.
    default:
        return GraphicElement::circle(points.empty() ? QPointF() : points.front(), graphic.radius,
                                      symbol);
    }
}

// Areas get outline and fill fields; markers return early with a size, and lines return early with
// neither.
hosts::Graphic graphicOf(const GraphicElement& e) {
    hosts::Graphic g;
    g.symbol.colour = rgbOf(e.symbol.colour);
    g.symbol.angle = e.symbol.angle;
    g.symbol.marker = e.symbol.marker == MarkerStyle::Arrow ? hosts::MarkerStyle::Arrow
                                                            : hosts::MarkerStyle::Default;
    switch (e.kind) {
    case ElementKind::Marker:
        g.kind = hosts::GraphicKind::Marker;
        g.geometry = geometryOf(e.points, hosts::GeometryType::Point);
        g.symbol.size = e.symbol.size;
        return g;
    case ElementKind::Line:
        g.kind = hosts::GraphicKind::Line;
        g.geometry = geometryOf(e.points, hosts::GeometryType::Polyline);
        return g;
    case ElementKind::Polygon:
        g.kind = hosts::GraphicKind::Polygon;
        // The points are rebuilt through MapGeometry::polygon rather than kept as a plain one-part
        // geometry.
        g.geometry = hosts::MapGeometry::polygon(
            geometryOf(e.points, hosts::GeometryType::Polygon).points());
        break;
    case ElementKind::Rectangle: {
        g.kind = hosts::GraphicKind::Rectangle;
        const QRectF b = e.box();
        // box() is normalized, so left and top are the smaller coordinates of the envelope.
        g.geometry = hosts::MapGeometry::envelope({b.left(), b.top(), b.right(), b.bottom()});
        break;
    }
    case ElementKind::Circle:
        g.kind = hosts::GraphicKind::Circle;
        g.geometry = geometryOf({e.points.front()}, hosts::GeometryType::Point);
        g.radius = e.radius;
        break;
    }
    g.symbol.outline =
        e.symbol.line == LineStyle::Hash ? hosts::LineStyle::Hashed : hosts::LineStyle::Default;
    g.symbol.outlineColour = rgbOf(e.symbol.colour);
    // These invert elementOf's mapping: an outline alpha of 200 reports transparency 55, and the
    // fill alpha reports unchanged as the fill transparency.
    g.symbol.outlineTransparency = 255 - e.symbol.colour.alpha();
    g.symbol.fillColour = rgbOf(e.symbol.fill);
    g.symbol.fillTransparency = e.symbol.fill.alpha();
    return g;
}

} // namespace trekora::map
