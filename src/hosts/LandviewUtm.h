#pragma once

#include <QtGlobal>

namespace trekora::hosts {

// The transverse Mercator projection Landview's measure tool works in: UTM on
// WGS 84, northern hemisphere (false northing 0).
struct UtmPoint {
    double easting = 0;
    double northing = 0;
};
UtmPoint LV_LatLong2UTM(qint16 zone, double latitude, double longitude);
// Length of the meridian arc from the equator to `latitude` (radians), metres.
double LV_meridianDist(double latitude);
inline double LV_CSq(double x) {
    return x * x;
}

} // namespace trekora::hosts
