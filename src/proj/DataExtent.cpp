#include "proj/DataExtent.h"

#include <algorithm>
#include <cmath>

namespace trekora {

namespace {

// Angles within this of each other are the same for an area test: areas of
// use are given to two decimals, table cells to eight.
constexpr double kTolerance = 1e-9;

double eastwardsFrom(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d < 0)
        d += 360.0;
    return d;
}

double normalised(double lon) {
    double l = std::fmod(lon + 180.0, 360.0);
    if (l < 0)
        l += 360.0;
    return l - 180.0;
}

} // namespace

double LonLatBox::width() const {
    // -180 to 180 (or any box given as a full turn) is the whole circle.
    if (east - west >= 360.0 - kTolerance)
        return 360.0;
    return eastwardsFrom(west, east);
}

bool LonLatBox::containsPoint(double lon, double lat) const {
    if (lat < south - kTolerance || lat > north + kTolerance)
        return false;
    const double w = width();
    return w >= 360.0 || eastwardsFrom(west, lon) <= w + kTolerance ||
           eastwardsFrom(lon, west) <= kTolerance;
}

bool LonLatBox::containsBox(const LonLatBox& other) const {
    if (other.south < south - kTolerance || other.north > north + kTolerance)
        return false;
    const double w = width();
    if (w >= 360.0)
        return true;
    const double ow = other.width();
    if (ow >= 360.0)
        return false;
    // A west edge a hair west of ours is on it.
    double start = eastwardsFrom(west, other.west);
    if (360.0 - start <= kTolerance)
        start = 0;
    return start + ow <= w + kTolerance;
}

double LonLatBox::centreLongitude() const {
    return normalised(west + width() / 2);
}

void ExtentBuilder::add(double lon, double lat) {
    if (!std::isfinite(lon) || !std::isfinite(lat) || lon < -180 || lon > 180 || lat < -90 ||
        lat > 90)
        return;
    // 180 and -180 are one meridian; it is kept as -180.
    if (lon == 180)
        lon = -180;
    const auto index = static_cast<std::size_t>(std::floor(lon + 180.0)) % m_bins.size();
    Bin& bin = m_bins[index];
    if (!bin.used) {
        bin = {true, lon, lon};
    } else {
        bin.least = std::min(bin.least, lon);
        bin.most = std::max(bin.most, lon);
    }
    m_south = std::min(m_south, lat);
    m_north = std::max(m_north, lat);
    ++m_count;
}

std::optional<LonLatBox> ExtentBuilder::extent() const {
    if (m_count == 0)
        return std::nullopt;
    // The widest empty stretch between one used bin's greatest longitude
    // and the next used bin's least, going east and round the circle.
    const Bin* first = nullptr;
    const Bin* previous = nullptr;
    double widest = -1;
    int used = 0;
    LonLatBox box;
    box.south = m_south;
    box.north = m_north;
    const auto consider = [&](const Bin& from, const Bin& to) {
        const double gap = eastwardsFrom(from.most, to.least);
        if (gap > widest) {
            widest = gap;
            box.west = to.least;
            box.east = from.most;
        }
    };
    for (const Bin& bin : m_bins) {
        if (!bin.used)
            continue;
        ++used;
        if (previous)
            consider(*previous, bin);
        else
            first = &bin;
        previous = &bin;
    }
    if (previous == first) {
        // One bin: its own points, unless they cross nothing.
        box.west = first->least;
        box.east = first->most;
        return box;
    }
    // Every bin used: no gap worth the name, the data go round the world.
    if (used == int(m_bins.size())) {
        box.west = -180;
        box.east = 180;
        return box;
    }
    consider(*previous, *first);
    return box;
}

} // namespace trekora
