/*
 * Computes haversine great-circle distances on a fixed-size sphere, converted to the requested
 * unit, and a rounded direction taken from plain coordinate differences. Both distance functions
 * go through Calculate_Distance, which relies on deg2rad and rad2deg.
 */
#include "realtime/Geodesy.h"

#include "core/TextConventions.h"

#include <algorithm>
#include <cmath>

namespace trekora::realtime {

namespace {

constexpr double kPi = 3.14159265358979;
// Degrees of arc times this gives statute miles: 69.09 per degree.
constexpr double kStatuteMilesPerDegree = 60 * 1.1515;
constexpr double kKilometresPerMile = 1.609344;
constexpr double kNauticalMilesPerMile = 0.8684;
// The classic azimuth formula's radians-to-degrees factor.
constexpr double kAzimuthDegreesPerRadian = 57.2958;

double square(double v) {
    return v * v;
}

} // namespace

double deg2rad(double degrees) {
    return degrees * kPi / 180;
}

double rad2deg(double radians) {
    return radians * 180 / kPi;
}

double Calculate_Distance(double lon1, double lat1, double lon2, double lat2, const QString& unit) {
    const double phi1 = deg2rad(lat1);
    const double phi2 = deg2rad(lat2);
    const double h = square(std::sin((phi2 - phi1) / 2)) +
                     std::cos(phi1) * std::cos(phi2) * square(std::sin(deg2rad(lon2 - lon1) / 2));
    // Rounding can push h a hair outside [0, 1]; the arc is then 0 or half a turn.
    const double arc = 2 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
    // The arc goes back to degrees so the per-degree factor applies. For example, a 1-degree arc
    // gives 69.09 miles, or about 111.19 km.
    const double miles = rad2deg(arc) * kStatuteMilesPerDegree;
    const QString u = unit.toUpper();
    if (u == QLatin1String("K"))
        return miles * kKilometresPerMile;
    if (u == QLatin1String("N"))
        return miles * kNauticalMilesPerMile;
    return miles;
}

double Distance(double lat1, double lon1, double lat2, double lon2, const QString& unit) {
    return Calculate_Distance(lon1, lat1, lon2, lat2, unit);
}

double Calculate_Azimuth(double a1, double b1, double a2, double b2) {
    const double da = a2 - a1;
    const double db = b2 - b1;
    // With da zero, the result stays 360 (no movement or straight up b) unless db is negative.
    double result = 360;
    if (da != 0) {
        const double t = std::atan(db / da) * kAzimuthDegreesPerRadian;
        // For da > 0 and db >= 0, t lies in [0, 90), so the result is 90 - t. For example, da = 1
        // and db = 1 give t = 45 and a result of 45.
        if (da > 0)
            result = db >= 0 ? 90 - t : 90 + std::abs(t);
        else
            result = db <= 0 ? 270 - t : 270 + std::abs(t);
    } else if (db < 0) {
        result = 180;
    }
    const auto rounded = static_cast<double>(text::roundHalfEven(result));
    // A result that rounds to 0 becomes 360, keeping every result in 1..360.
    return rounded == 0 ? 360 : rounded;
}

} // namespace trekora::realtime
