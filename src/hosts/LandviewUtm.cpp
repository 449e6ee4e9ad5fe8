/*
 * Projects a latitude and longitude in degrees onto a given UTM zone, giving easting and northing
 * from a transverse Mercator series. The zone sets the central meridian, and the northing builds
 * on the distance along the meridian from LV_meridianDist.
 */
#include "hosts/LandviewUtm.h"

#include <cmath>
#include <numbers>

namespace trekora::hosts {

namespace {

constexpr double kA = 6378137.0;
constexpr double kE2 = 0.006694384442042606;
constexpr double kEp2 = 0.006739501254387102;
constexpr double kK0 = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kRadians = std::numbers::pi / 180.0;

} // namespace

double LV_meridianDist(double phi) {
    // A sine series in the latitude in radians. It is 0 at the equator and odd in phi, so southern
    // latitudes give negative values.
    return 6367449.138844212 * phi - 16038.519017028084 * std::sin(2 * phi) +
           16.832223171520933 * std::sin(4 * phi) - 0.021800809706533364 * std::sin(6 * phi);
}

UtmPoint LV_LatLong2UTM(qint16 zone, double latitude, double longitude) {
    const double phi = latitude * kRadians;
    const double lambda = longitude * kRadians;
    // The central meridian in degrees is 6 × zone − 183: zone 33 gives 15, and zone 1 gives −177.
    const double lambda0 = (6.0 * zone - 183.0) * kRadians;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double n = kA / std::sqrt(1 - kE2 * LV_CSq(sinPhi));
    const double t = LV_CSq(std::tan(phi));
    const double c = kEp2 * LV_CSq(cosPhi);
    const double a = (lambda - lambda0) * cosPhi;
    const double m = LV_meridianDist(phi);
    const double a2 = a * a;
    const double a3 = a2 * a;
    const double a4 = a3 * a;
    UtmPoint point;
    point.easting =
        kK0 * n *
            (a + (1 - t + c) * a3 / 6 + (5 - 18 * t + t * t + 72 * c - 58 * kEp2) * a4 * a / 120) +
        kFalseEasting;
    // No offset is added to the northing, so points south of the equator give negative northings.
    point.northing = kK0 * (m + n * std::tan(phi) *
                                    (a2 / 2 + (5 - t + 9 * c + 4 * c * c) * a4 / 24 +
                                     (61 - 58 * t + t * t + 600 * c - 330 * kEp2) * a4 * a2 / 720));
    return point;
}

} // namespace trekora::hosts
