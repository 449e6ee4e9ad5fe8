#pragma once

#include "hosts/MapGeometry.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// The graphic elements the bridge draws on the map: markers, lines,
// polygons, rectangles and circles with their symbols.
namespace trekora::hosts {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kRed{255, 0, 0};

// The element kinds; the geometry each carries is noted.
enum class GraphicKind {
    Marker,    // a point
    Line,      // a polyline
    Polygon,   // a polygon
    Rectangle, // an envelope
    Circle,    // a point (the centre) and `radius`
};

enum class MarkerStyle {
    Default, // the host's default marker
    Arrow,   // a plain arrow pointing along `angle`
};

enum class LineStyle {
    Default, // the host's default line
    Solid,
    Hashed, // a hatched outline, as the live display's pan zone
};

// What the element looks like. Unset parts take the host's defaults, so an
// element with a default symbol looks as the host draws new graphics.
struct GraphicSymbol {
    MarkerStyle marker = MarkerStyle::Default;
    std::optional<Rgb> colour;  // marker or line colour
    std::optional<double> size; // marker size in points; unset: the host's default
    double angle = 0;           // degrees counter-clockwise from east (markers)
    LineStyle outline = LineStyle::Default;
    std::optional<Rgb> outlineColour;
    int outlineTransparency = 0; // 0 opaque ... 255 invisible
    std::optional<Rgb> fillColour;
    // Fill transparency as the hosts take it: 0 means no visible fill,
    // 255 a solid fill.
    std::optional<int> fillTransparency;
    friend bool operator==(const GraphicSymbol&, const GraphicSymbol&) = default;
};

struct Graphic {
    GraphicKind kind = GraphicKind::Marker;
    MapGeometry geometry;
    GraphicSymbol symbol;
    double radius = 0; // circles, in map units
    friend bool operator==(const Graphic&, const Graphic&) = default;
};

// The element's geometry as the map reports it for loading: rectangles and
// circles are polygons, the others their own geometry.
MapGeometry elementGeometry(const Graphic& g);

// Identifies an element the host holds; 0 is no element.
using GraphicId = quint64;

// The map's own graphics, as opposed to a named graphics layer.
inline const QString kBasicGraphics;

} // namespace trekora::hosts
