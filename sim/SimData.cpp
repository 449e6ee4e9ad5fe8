/*
 * Holds the simulated unit's memory of waypoints, routes and tracks. Waypoints are stored so that
 * one with the same name is replaced, track points are counted across every track, and a single
 * long generated track serves large transfers.
 */
#include "sim/SimData.h"

#include "gps/protocol/DataTypes.h"

#include <QDateTime>
#include <cmath>

namespace trekora::sim {

namespace {

// Receiver time of a fixed morning, so the demo data is the same every run.
constexpr std::uint32_t kDemoStart = 1120474800u - gps::kGarminEpochOffset; // 2005-07-04 11:00 UTC

} // namespace

// The ident comparison is exact, so case matters. A replaced waypoint keeps its place in the list,
// and a new one goes last.
void SimData::storeWaypoint(const WaypointRecord& waypoint) {
    for (WaypointRecord& w : waypoints) {
        if (w.ident == waypoint.ident) {
            w = waypoint;
            return;
        }
    }
    waypoints.append(waypoint);
}

int SimData::trackPointCount() const {
    int n = 0;
    for (const SimTrack& t : tracks)
        n += static_cast<int>(t.points.size());
    return n;
}

// Points lie 0.00001° apart in latitude and one second apart in time from kDemoStart, with
// altitude cycling through 1200–1299. Zero or fewer points give one empty track.
SimData SimData::longTrack(int points) {
    SimData d;
    SimTrack track;
    track.header.ident = QStringLiteral("LONG LOG");
    for (int i = 0; i < points; ++i) {
        TrackRecord t;
        t.latitude = 37.7 + 0.00001 * i;
        t.longitude = -119.6 + 0.00001 * std::sin(i * 0.01);
        t.altitude = 1200.0f + static_cast<float>(i % 100);
        t.time = QString::number(kDemoStart + static_cast<std::uint32_t>(i));
        t.new_segment = i == 0;
        track.points.append(t);
    }
    d.tracks.append(track);
    return d;
}

} // namespace trekora::sim
