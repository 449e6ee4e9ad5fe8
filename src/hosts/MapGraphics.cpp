/*
 * Gives an element's loadable geometry: a rectangle becomes a closed five-point polygon from its
 * bounds, and a circle becomes a 73-point ring about its first point.
 */
#include "hosts/MapGraphics.h"

namespace trekora::hosts {

MapGeometry elementGeometry(const Graphic& g) {
    switch (g.kind) {
    case GraphicKind::Rectangle: {
        const MapEnvelope e = g.geometry.bounds();
        return MapGeometry::polygon(
            {{e.xMin, e.yMin}, {e.xMin, e.yMax}, {e.xMax, e.yMax}, {e.xMax, e.yMin}});
    }
    case GraphicKind::Circle:
        return MapGeometry::polygon(circleRing(g.geometry.firstPoint(), g.radius));
    default:
        return g.geometry;
    }
}

} // namespace trekora::hosts
