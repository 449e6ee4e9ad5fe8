#pragma once

#include <QtGlobal>
#include <vector>

// Geometries as they pass between the map bridge and the map host: plain
// values in the coordinates of whatever system the call names.
namespace trekora::hosts {

// The geometry kinds the map distinguishes. The numbers are the ones the
// bridge reports to the user ("Incompatible Geometry Type: " + code) and the
// codes of the shape types of feature classes (1 point, 2 multipoint,
// 3 polyline, 4 polygon).
enum class GeometryType : int {
    Null = 0,
    Point = 1,
    Multipoint = 2,
    Polyline = 3,
    Polygon = 4,
    Envelope = 5,
    Path = 6,
    MultiPatch = 9,
    Ring = 11,
    Line = 13,
    CircularArc = 14,
    Bag = 17,
    TriangleStrip = 18,
    TriangleFan = 19,
    Ray = 20,
};

struct MapPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// An axis-aligned rectangle. An empty envelope has xMin > xMax.
struct MapEnvelope {
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;

    static MapEnvelope around(MapPoint a, MapPoint b);
    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
    MapPoint centre() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
    // Scaled about its centre by `factor` in width and height.
    MapEnvelope scaled(double factor) const;
    // The same size, centred on `p`.
    MapEnvelope centredAt(MapPoint p) const;
    // Edges count as inside.
    bool contains(MapPoint p) const;
    friend bool operator==(const MapEnvelope&, const MapEnvelope&) = default;
};

// A point, multipoint, polyline or polygon (its parts are the paths or
// rings), or an envelope (one part: the lower-left and upper-right corners).
struct MapGeometry {
    GeometryType type = GeometryType::Null;
    std::vector<std::vector<MapPoint>> parts;

    static MapGeometry point(MapPoint p);
    static MapGeometry envelope(const MapEnvelope& e);
    static MapGeometry polyline(std::vector<MapPoint> path);
    // Closes the ring when its last point differs from its first.
    static MapGeometry polygon(std::vector<MapPoint> ring);

    bool isEmpty() const;
    // The total number of vertices over all parts.
    int pointCount() const;
    // All vertices in part order.
    std::vector<MapPoint> points() const;
    // The first vertex (the point of a point geometry).
    MapPoint firstPoint() const;
    MapEnvelope bounds() const;
    friend bool operator==(const MapGeometry&, const MapGeometry&) = default;
};

// Planar measures in the geometry's own units: the length of all paths (the
// perimeter of all rings) and the area of all rings (outer rings clockwise
// or counter-clockwise alike; holes are not told apart).
double planarLength(const MapGeometry& g);
double planarArea(const MapGeometry& g);

// The outline of a circle as a closed ring of `segments` + 1 points.
std::vector<MapPoint> circleRing(MapPoint centre, double radius, int segments = 72);

// Douglas-Peucker simplification of each path or ring: no removed vertex lies
// further than `maxOffset` from the simplified line. End points stay; a ring
// keeps at least its first, one more and its closing point. Points and
// envelopes come back unchanged.
MapGeometry generalized(const MapGeometry& g, double maxOffset);

} // namespace trekora::hosts
