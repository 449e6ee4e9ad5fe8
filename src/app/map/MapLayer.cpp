/*
 * Holds a layer's features twice: as read (m_source) and in the map's system (m_features).
 * Picking, box selection and the extent all use m_features. setFeatures installs both copies and
 * clears the selection. setMapSystem rebuilds m_features from m_source, so repeated reprojections
 * never compound. Picking first filters by the features' bounds, then measures exact distances.
 */
#include "app/map/MapLayer.h"

#include <algorithm>
#include <cmath>

namespace trekora::map {

namespace {

// Liang-Barsky: does the segment a-b pass through the box?
bool segmentCrossesBox(QPointF a, QPointF b, const QRectF& box) {
    // The segment is a + t·(b − a) for t in 0..1; each box edge narrows that range, with p the
    // direction against the edge and q the start's distance inside it.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(),
                         box.bottom() - a.y()};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: outside it the whole segment misses, otherwise this edge sets no
        // limit.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Entering edges raise t0 and leaving edges lower t1; once t0 passes t1, no part of the
        // segment is inside. For a (−1,0.5) to b (2,0.5) and the box 0..1 × 0..1: t0 = 1/3 and t1
        // = 2/3, so the segment crosses.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

bool crossesBox(const MapFeature& f, const QRectF& box) {
    // Only segments count, so a single-point part never crosses.
    for (const Ring& part : f.parts)
        for (std::size_t i = 1; i < part.size(); ++i)
            if (segmentCrossesBox(part[i - 1], part[i], box))
                return true;
    return false;
}

} // namespace

void MapLayer::setFeatures(std::vector<MapFeature> sourceFeatures) {
    m_source = std::move(sourceFeatures);
    // Bounds are computed on the source so that the copy in m_features carries them; old selection
    // indices no longer apply and are dropped.
    for (MapFeature& f : m_source)
        f.updateBounds();
    m_features = m_source;
    m_selection.clear();
    updateExtent();
}

bool MapLayer::setMapSystem(const MapSystem& mapSystem, QString* error) {
    // All vertices go through PROJ in one call: one lookup, one batch.
    std::vector<QPointF> all;
    // vertexCount() counts m_source, exactly the vertices gathered next.
    all.reserve(static_cast<std::size_t>(vertexCount()));
    for (const MapFeature& f : m_source)
        for (const Ring& part : f.parts)
            all.insert(all.end(), part.begin(), part.end());
    // On failure m_features keeps its previous coordinates.
    if (!reproject(all, system, mapSystem, error))
        return false;
    m_features = m_source;
    // k walks the batch in the order it was filled, because m_features is a fresh copy of m_source
    // with the same parts and vertex counts.
    std::size_t k = 0;
    for (MapFeature& f : m_features) {
        for (Ring& part : f.parts) {
            Ring kept;
            kept.reserve(part.size());
            for (std::size_t i = 0; i < part.size(); ++i, ++k)
                if (std::isfinite(all[k].x()) && std::isfinite(all[k].y()))
                    kept.push_back(all[k]);
            part = std::move(kept);
        }
        f.updateBounds();
    }
    updateExtent();
    return true;
}

int MapLayer::vertexCount() const {
    int n = 0;
    for (const MapFeature& f : m_source)
        n += f.vertexCount();
    return n;
}

int MapLayer::fieldIndex(const QString& fieldName) const {
    // Case-insensitive; the first matching name wins, and -1 means none.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int MapLayer::featureAt(QPointF p, double tolerance) const {
    // The probe box is a cheap bounds check before the exact distance.
    const QRectF probe(p.x() - tolerance, p.y() - tolerance, 2 * tolerance, 2 * tolerance);
    int best = -1;
    // Starting at the tolerance rejects anything farther away; with <= a later feature wins a tie.
    double bestDistance = tolerance;
    for (std::size_t i = 0; i < m_features.size(); ++i) {
        const MapFeature& f = m_features[i];
        if (f.parts.empty() || !touches(probe, f.bounds))
            continue;
        const double d = featureDistance(f, geometry, p);
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::vector<int> MapLayer::featuresIn(const QRectF& box) const {
    const QRectF b = box.normalized();
    std::vector<int> out;
    for (std::size_t i = 0; i < m_features.size(); ++i) {
        const MapFeature& f = m_features[i];
        if (f.parts.empty() || !touches(b, f.bounds))
            continue;
        bool hit = false;
        for (const Ring& part : f.parts) {
            for (const QPointF& q : part)
                if (q.x() >= b.left() && q.x() <= b.right() && q.y() >= b.top() &&
                    q.y() <= b.bottom()) {
                    hit = true;
                    break;
                }
            if (hit)
                break;
        }
        // A segment crossing the box without a vertex in it, or a box inside a polygon.
        if (!hit && geometry != LayerGeometry::Point)
            hit = crossesBox(f, b) || (geometry == LayerGeometry::Polygon &&
                                       featureDistance(f, geometry, b.center()) == 0);
        if (hit)
            out.push_back(static_cast<int>(i));
    }
    return out;
}

void MapLayer::updateExtent() {
    QRectF box;
    for (const MapFeature& f : m_features)
        if (!f.parts.empty())
            box = unite(box, f.bounds);
    m_extent = box;
}

} // namespace trekora::map
