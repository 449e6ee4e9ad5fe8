/*
 * Moves a point round a closed path of vertices at a varying walking pace and reports it as a
 * WalkSample. The constructor measures each leg once. advance() moves the leg index and the
 * distance along that leg, while sample() only reads that state, interpolating between the leg's
 * ends. restart() returns to the first vertex, and setFixLoss() sets a repeating cycle of lost fix
 * driven by the elapsed time.
 */
#include "sim/PositionWalk.h"

#include <algorithm>
#include <cmath>

namespace trekora::sim {

namespace {

// Metres per degree of latitude, and of longitude at the equator; longitudes are scaled by the
// cosine of latitude.
constexpr double kMetresPerDegree = 111320.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLoopRadius = 40.0; // metres
constexpr int kLoopPoints = 12;
// Cook's Meadow, Yosemite Valley.
constexpr double kHomeLatitude = 37.74470;
constexpr double kHomeLongitude = -119.58290;
constexpr double kHomeAltitude = 1208.0;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

// Metres east and north from a to b, on a plane tangent at their middle:
// exact enough for the legs of a walk.
void offset(const PositionWalk::Vertex& a, const PositionWalk::Vertex& b, double& east,
            double& north) {
    north = (b.latitude - a.latitude) * kMetresPerDegree;
    east = (b.longitude - a.longitude) * kMetresPerDegree *
           std::cos(radians((a.latitude + b.latitude) / 2));
}

// Altitudes of 1e9 or more count as unknown and take the fallback.
double altitudeOr(float altitude, double fallback) {
    return altitude < 1e9f ? static_cast<double>(altitude) : fallback;
}

// Twelve points on a 40 m circle whose centre lies 40 m south of the given point, so the walk
// starts on that point. The twelve straight legs make about 248 m, and the altitude rises and
// falls 3 m round the loop.
QList<PositionWalk::Vertex> loopRound(double latitude, double longitude, double altitude) {
    QList<PositionWalk::Vertex> loop;
    for (int i = 0; i < kLoopPoints; ++i) {
        const double a = 2 * kPi * i / kLoopPoints;
        const double north = kLoopRadius * (std::cos(a) - 1); // passes through the centre
        const double east = kLoopRadius * std::sin(a);
        loop.append({latitude + north / kMetresPerDegree,
                     longitude + east / (kMetresPerDegree * std::cos(radians(latitude))),
                     altitude + 3 * std::sin(a)});
    }
    return loop;
}

} // namespace

double WalkSample::east() const {
    return speed * std::sin(radians(course));
}

double WalkSample::north() const {
    return speed * std::cos(radians(course));
}

// An empty path becomes the single home point. Leg i ends at vertex i + 1 modulo the size, so the
// last leg closes the loop, and a single point has one leg of length zero.
PositionWalk::PositionWalk(QList<Vertex> path) : m_path(std::move(path)) {
    if (m_path.isEmpty())
        m_path.append({kHomeLatitude, kHomeLongitude, kHomeAltitude});
    for (qsizetype i = 0; i < m_path.size(); ++i) {
        double east = 0, north = 0;
        offset(m_path[i], m_path[(i + 1) % m_path.size()], east, north);
        m_legLength.append(std::hypot(east, north));
    }
}

PositionWalk PositionWalk::fromData(const SimData& data) {
    for (const SimTrack& track : data.tracks) {
        if (track.points.size() < 2)
            continue;
        QList<Vertex> path;
        for (const TrackRecord& p : track.points)
            path.append({p.latitude, p.longitude, altitudeOr(p.altitude, kDefaultAltitude)});
        return PositionWalk(path);
    }
    if (!data.waypoints.isEmpty()) {
        const WaypointRecord& w = data.waypoints.first();
        return PositionWalk(
            loopRound(w.latitude, w.longitude, altitudeOr(w.altitude, kDefaultAltitude)));
    }
    return PositionWalk(loopRound(kHomeLatitude, kHomeLongitude, kHomeAltitude));
}

void PositionWalk::setFixLoss(int goodMs, int lostMs) {
    // Negative values count as zero, which turns fix loss off.
    m_goodMs = std::max(goodMs, 0);
    m_lostMs = std::max(lostMs, 0);
}

void PositionWalk::restart() {
    m_leg = 0;
    m_along = 0;
    m_elapsed = 0;
}

// Ranges from 1.12 to 1.68 m/s.
double PositionWalk::speedAt(double elapsed) const {
    // A walker's pace drifts a little: about ±20 % over a minute or so.
    return kWalkingSpeed * (1.0 + 0.15 * std::sin(elapsed / 11.0) + 0.05 * std::sin(elapsed / 3.7));
}

bool PositionWalk::fixAt(double elapsed) const {
    if (m_goodMs <= 0 || m_lostMs <= 0)
        return true;
    // There is a fix for the first goodMs of each cycle and none for the rest. With 20000 and
    // 5000, elapsed 22 s gives 22000 % 25000 = 22000, which is past 20000, so there is no fix.
    const auto cycle = static_cast<qint64>(m_goodMs) + m_lostMs;
    return static_cast<qint64>(elapsed * 1000.0) % cycle < m_goodMs;
}

void PositionWalk::advance(double seconds) {
    // Zero, negative and NaN steps change nothing.
    if (!(seconds > 0))
        return;
    m_elapsed += seconds;
    // Speed is taken at the new elapsed time and held for the whole step.
    double distance = speedAt(m_elapsed) * seconds;
    // Zero-length legs (repeated points) are stepped over; a path of one
    // point (all legs empty) is stood on.
    for (qsizetype visited = 0; distance > 0 && visited <= m_path.size();) {
        const double left = m_legLength[m_leg] - m_along;
        if (distance < left) {
            m_along += distance;
            return;
        }
        distance -= left;
        m_along = 0;
        m_leg = static_cast<int>((m_leg + 1) % m_path.size());
        visited = m_legLength[m_leg] > 0 ? 0 : visited + 1;
    }
}

WalkSample PositionWalk::sample(const QDateTime& utc) const {
    const Vertex& a = m_path[m_leg];
    const Vertex& b = m_path[(m_leg + 1) % m_path.size()];
    const double length = m_legLength[m_leg];
    // Fraction of the leg walked; on an empty leg the point stays on its start.
    const double f = length > 0 ? m_along / length : 0;
    WalkSample s;
    s.time = utc;
    s.fix = fixAt(m_elapsed);
    s.latitude = a.latitude + (b.latitude - a.latitude) * f;
    s.longitude = a.longitude + (b.longitude - a.longitude) * f;
    s.altitude = a.altitude + (b.altitude - a.altitude) * f;
    double east = 0, north = 0;
    offset(a, b, east, north);
    s.speed = length > 0 ? speedAt(m_elapsed) : 0;
    // Course comes from the leg's east and north offsets, in degrees clockwise from north, so
    // equal east and north give 45.
    s.course = length > 0 ? std::fmod(std::atan2(east, north) * 180.0 / kPi + 360.0, 360.0) : 0;
    // Vertical speed is the leg's grade times speed: 6 m up over 60 m at 1.4 m/s gives 0.14 m/s.
    s.climb = length > 0 ? (b.altitude - a.altitude) / length * s.speed : 0;
    // The horizontal error wanders between 1.4 and 4.6 m. Vertical error is 1.6 times it, and
    // overall error is the hypotenuse of both.
    s.eph = 3.0 + 1.2 * std::sin(m_elapsed / 41.0) + 0.4 * std::sin(m_elapsed / 5.3);
    s.epv = 1.6 * s.eph;
    s.epe = std::hypot(s.eph, s.epv);
    // Between 6 and 10 satellites.
    s.satellites = 8 + static_cast<int>(std::lround(1.5 * std::sin(m_elapsed / 53.0)));
    // Without a fix, position and course keep their interpolated values, while errors and speeds
    // are zeroed and two satellites remain.
    if (!s.fix) {
        s.satellites = 2;
        s.eph = s.epv = s.epe = 0;
        s.speed = s.climb = 0;
    }
    return s;
}

} // namespace trekora::sim
