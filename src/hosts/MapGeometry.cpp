/*
 * Geometry work done without a host, on plain values: envelope arithmetic, building geometries and
 * reading their vertices, planar length and area, circle outlines, and Douglas-Peucker
 * generalisation. generalized sends each polyline path to simplifyPath and each polygon ring to
 * simplifyRing, which splits the ring into two paths for simplifyPath.
 */
#include "hosts/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trekora::hosts {

// Either pair of opposite corners gives the same envelope: (5,1) and (2,4) give xMin 2, yMin 1,
// xMax 5, yMax 4.
MapEnvelope MapEnvelope::around(MapPoint a, MapPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

MapEnvelope MapEnvelope::scaled(double factor) const {
    const MapPoint c = centre();
    const double hw = width() * factor / 2;
    const double hh = height() * factor / 2;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

MapEnvelope MapEnvelope::centredAt(MapPoint p) const {
    const double hw = width() / 2;
    const double hh = height() / 2;
    return {p.x - hw, p.y - hh, p.x + hw, p.y + hh};
}

bool MapEnvelope::contains(MapPoint p) const {
    return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
}

MapGeometry MapGeometry::point(MapPoint p) {
    return {GeometryType::Point, {{p}}};
}

MapGeometry MapGeometry::envelope(const MapEnvelope& e) {
    return {GeometryType::Envelope, {{{e.xMin, e.yMin}, {e.xMax, e.yMax}}}};
}

MapGeometry MapGeometry::polyline(std::vector<MapPoint> path) {
    return {GeometryType::Polyline, {std::move(path)}};
}

// An empty ring stays empty, and a ring that is already closed gets no second closing point.
MapGeometry MapGeometry::polygon(std::vector<MapPoint> ring) {
    if (!ring.empty() && !(ring.front() == ring.back()))
        ring.push_back(ring.front());
    return {GeometryType::Polygon, {std::move(ring)}};
}

bool MapGeometry::isEmpty() const {
    return pointCount() == 0;
}

int MapGeometry::pointCount() const {
    std::size_t n = 0;
    for (const auto& part : parts)
        n += part.size();
    return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

std::vector<MapPoint> MapGeometry::points() const {
    std::vector<MapPoint> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

MapPoint MapGeometry::firstPoint() const {
    for (const auto& part : parts)
        if (!part.empty())
            return part.front();
    return {};
}

MapEnvelope MapGeometry::bounds() const {
    // The start values are inverted so that the first vertex replaces them; a geometry without
    // vertices keeps xMin above xMax, the empty envelope.
    MapEnvelope e{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                  std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const auto& part : parts)
        for (const MapPoint& p : part) {
            e.xMin = std::min(e.xMin, p.x);
            e.yMin = std::min(e.yMin, p.y);
            e.xMax = std::max(e.xMax, p.x);
            e.yMax = std::max(e.yMax, p.y);
        }
    return e;
}

double planarLength(const MapGeometry& g) {
    if (g.type != GeometryType::Polyline && g.type != GeometryType::Polygon)
        return 0;
    double total = 0;
    // Segments join consecutive vertices within one part, never one part's end to the next part's
    // start; a ring's closing edge counts because polygon() repeats the first point.
    for (const auto& part : g.parts)
        for (std::size_t i = 1; i < part.size(); ++i)
            total += std::hypot(part[i].x - part[i - 1].x, part[i].y - part[i - 1].y);
    return total;
}

double planarArea(const MapGeometry& g) {
    if (g.type != GeometryType::Polygon)
        return 0;
    double total = 0;
    for (const auto& ring : g.parts) {
        double twice = 0;
        // Shoelace sum over the stored edges, so the closing edge counts only when the ring
        // repeats its first point. The square (0,0),(1,0),(1,1),(0,1),(0,0) sums to 0+1+1+0 = 2,
        // which gives area 1.
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
        total += std::abs(twice) / 2;
    }
    return total;
}

std::vector<MapPoint> circleRing(MapPoint centre, double radius, int segments) {
    std::vector<MapPoint> ring;
    // Fewer than 3 segments becomes 3. With 4 segments and radius 1 about (0,0), the points run
    // counter-clockwise from east: (1,0), (0,1), (-1,0), (0,-1), then (1,0) again.
    segments = std::max(segments, 3);
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * i / segments;
        ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    ring.push_back(ring.front());
    return ring;
}

namespace {

double offsetFromSegment(MapPoint p, MapPoint a, MapPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return std::hypot(p.x - a.x, p.y - a.y);
    // t is p's projection as a fraction of the segment, clamped so the distance is to the nearest
    // point of the segment and not of the infinite line. A zero-length segment measures the
    // distance to a.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Iterative Douglas-Peucker over [first, last] (no recursion depth limit
// for long tracks).
std::vector<MapPoint> simplifyPath(const std::vector<MapPoint>& path, double maxOffset) {
    if (path.size() < 3)
        return path;
    std::vector<bool> keep(path.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, path.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        double worst = -1;
        std::size_t at = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = offsetFromSegment(path[i], path[first], path[last]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // A span with no interior vertex leaves at equal to first, and this test keeps it from
        // splitting even when maxOffset is negative. Otherwise the farthest vertex is kept and
        // both halves go back on the stack.
        if (at != first && worst > maxOffset) {
            keep[at] = true;
            spans.push_back({first, at});
            spans.push_back({at, last});
        }
    }
    std::vector<MapPoint> out;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (keep[i])
            out.push_back(path[i]);
    return out;
}

std::vector<MapPoint> simplifyRing(const std::vector<MapPoint>& ring, double maxOffset) {
    // Up to 4 points, a closed triangle at most, comes back unchanged.
    if (ring.size() < 5)
        return ring;
    // Split at the vertex furthest from the start so that the two halves
    // keep the ring's extent.
    std::size_t far = 1;
    double farthest = -1;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        const double d = std::hypot(ring[i].x - ring[0].x, ring[i].y - ring[0].y);
        if (d > farthest) {
            farthest = d;
            far = i;
        }
    }
    // Both halves contain vertex far, so the first point of the second half is skipped when they
    // are joined. For the square ring, far is 2; with maxOffset 1 each half loses its middle
    // vertex, leaving (0,0),(1,1),(0,0).
    std::vector<MapPoint> a(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(far) + 1);
    std::vector<MapPoint> b(ring.begin() + static_cast<std::ptrdiff_t>(far), ring.end());
    std::vector<MapPoint> out = simplifyPath(a, maxOffset);
    const std::vector<MapPoint> second = simplifyPath(b, maxOffset);
    out.insert(out.end(), second.begin() + 1, second.end());
    return out;
}

} // namespace

MapGeometry generalized(const MapGeometry& g, double maxOffset) {
    if (g.type != GeometryType::Polyline && g.type != GeometryType::Polygon)
        return g;
    MapGeometry out{g.type, {}};
    for (const auto& part : g.parts)
        out.parts.push_back(g.type == GeometryType::Polygon ? simplifyRing(part, maxOffset)
                                                            : simplifyPath(part, maxOffset));
    return out;
}

} // namespace trekora::hosts
