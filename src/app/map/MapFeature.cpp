/*
 * Geometry helpers for features in map units. They cover bounding boxes that keep zero-width
 * extents, box overlap, point-to-segment distance and even-odd ring containment. On these rests
 * the point-to-feature distance that hit-testing in layers and graphics uses.
 */
#include "app/map/MapFeature.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trekora::map {

void MapFeature::updateBounds() {
    QRectF box;
    for (const Ring& part : parts)
        box = unite(box, boundsOf(part));
    bounds = box;
}

int MapFeature::vertexCount() const {
    int n = 0;
    for (const Ring& part : parts)
        n += static_cast<int>(part.size());
    return n;
}

QRectF boundsOf(const std::vector<QPointF>& points) {
    if (points.empty())
        return {};
    double x0 = points.front().x(), x1 = x0, y0 = points.front().y(), y1 = y0;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QRectF unite(const QRectF& a, const QRectF& b) {
    // A default QRectF, of null size at the origin, counts as no box; other zero-size boxes, such
    // as a point's, are kept and widen the union.
    if (a.isNull() && a.topLeft().isNull())
        return b;
    if (b.isNull() && b.topLeft().isNull())
        return a;
    const QRectF na = a.normalized(), nb = b.normalized();
    return QRectF(QPointF(std::min(na.left(), nb.left()), std::min(na.top(), nb.top())),
                  QPointF(std::max(na.right(), nb.right()), std::max(na.bottom(), nb.bottom())));
}

bool touches(const QRectF& box, const QRectF& other) {
    // Edges count: boxes that only share a border or a corner touch.
    const QRectF a = box.normalized(), b = other.normalized();
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // t is the projection of p onto a-b as a fraction of its length, clamped to the segment; a
    // zero-length segment uses a. For p (1,1), a (0,0), b (2,0): t = 0.5, the nearest point is
    // (1,0), and the distance is 1.
    double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

bool ringContains(const Ring& ring, QPointF p) {
    bool inside = false;
    const std::size_t n = ring.size();
    // j trails i and starts at the last vertex, so the closing edge is tested whether or not the
    // ring repeats its first point.
    for (std::size_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[j];
        // The first test puts a and b on opposite sides of p's height, so the division never sees
        // equal y values.
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

double featureDistance(const MapFeature& feature, LayerGeometry geometry, QPointF p) {
    double best = std::numeric_limits<double>::infinity();
    bool inside = false;
    for (const Ring& part : feature.parts) {
        // A single-point part counts as a point; parts with no points add nothing, so a feature
        // without vertices is at infinite distance.
        if (part.size() == 1)
            best = std::min(best, std::hypot(p.x() - part[0].x(), p.y() - part[0].y()));
        for (std::size_t i = 1; i < part.size(); ++i)
            best = std::min(best, segmentDistance(p, part[i - 1], part[i]));
        // Each ring containing p flips inside, so a point in a hole of a polygon is outside and
        // gets its distance to the edges.
        if (geometry == LayerGeometry::Polygon && ringContains(part, p))
            inside = !inside;
    }
    return inside ? 0.0 : best;
}

} // namespace trekora::map
