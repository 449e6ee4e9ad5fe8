#pragma once

#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <vector>

// The plain pieces the map is made of: a feature's geometry in map units and
// its attribute texts, and the kind of geometry a layer holds.
namespace trekora::map {

enum class LayerGeometry { Point, Line, Polygon };

using Ring = std::vector<QPointF>;

struct MapFeature {
    // Points: one part of one point (a multipoint: one part per point).
    // Lines and polygons: one part per line or ring.
    std::vector<Ring> parts;
    QStringList values; // in the layer's field order
    QRectF bounds;      // in map units

    void updateBounds();
    int vertexCount() const;
};

// The bounding box of points (empty points give a null rectangle). Unlike
// QRectF's own union it keeps zero-width boxes, which single points and
// vertical lines have.
QRectF boundsOf(const std::vector<QPointF>& points);
QRectF unite(const QRectF& a, const QRectF& b);
bool touches(const QRectF& box, const QRectF& other);

// Distance from `p` to the segment a-b.
double segmentDistance(QPointF p, QPointF a, QPointF b);
// True when `p` lies inside the closed ring (even-odd rule).
bool ringContains(const Ring& ring, QPointF p);
// Distance from `p` to the nearest part of a feature of that geometry (0
// inside a polygon).
double featureDistance(const MapFeature& feature, LayerGeometry geometry, QPointF p);

} // namespace trekora::map
