#pragma once

#include <array>
#include <optional>

namespace trekora {

// A WGS 84 longitude/latitude box in degrees. Longitudes run from `west`
// eastwards to `east`; a box across the antimeridian has west > east
// (170 to -170 is 20 degrees wide), as PROJ gives such areas of use.
struct LonLatBox {
    double west = -180, south = -90, east = 180, north = 90;

    // Degrees from west eastwards to east, 0 to 360.
    double width() const;
    bool containsPoint(double lon, double lat) const;
    bool containsBox(const LonLatBox& other) const;
    // The middle of the box, longitude in [-180, 180).
    double centreLongitude() const;
    double centreLatitude() const { return (south + north) / 2; }
};

// Gathers the positions of a data set, one at a time, and gives the
// smallest box that holds them all. Longitudes are taken as a circle: the
// box leaves out the widest stretch of longitude with no data, so points
// on both sides of the antimeridian give a narrow box across it, not one
// round the world. Memory is fixed, whatever the number of points.
class ExtentBuilder {
public:
    // Positions outside -180..180 / -90..90, or not finite, are skipped.
    void add(double lon, double lat);
    int count() const { return m_count; }
    // std::nullopt before the first usable position.
    std::optional<LonLatBox> extent() const;

private:
    // One bin per degree of longitude, with the least and greatest
    // longitude seen in it. A gap of a degree or more always spans an
    // empty bin, so the widest gap is found exactly from the bins.
    struct Bin {
        bool used = false;
        double least = 0, most = 0;
    };
    std::array<Bin, 360> m_bins{};
    double m_south = 90, m_north = -90;
    int m_count = 0;
};

} // namespace trekora
