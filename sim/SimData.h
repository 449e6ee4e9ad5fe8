#pragma once

#include "gps/GarminRecords.h"
#include "sim/DemoSets.h"

#include <QList>
#include <QString>

namespace trekora::sim {

struct SimRoute {
    RouteRecord header;
    QList<WaypointRecord> points;
};

struct SimTrack {
    TrackRecord header; // display, color, ident
    QList<TrackRecord> points;
};

// What the simulated unit holds in its memory.
struct SimData {
    QList<WaypointRecord> waypoints;
    QList<SimRoute> routes;
    QList<SimTrack> tracks;

    // Stores a waypoint as a unit does: a waypoint of the same name is replaced.
    void storeWaypoint(const WaypointRecord& waypoint);
    int trackPointCount() const;

    // A built-in set: a few dozen waypoints, two routes and a two-segment
    // track with times and elevations (Itasca: 300 points, Yosemite: 120).
    static SimData demo(DemoSet set = DemoSet::Itasca);
    // A single track of `points` points (benchmarks, large transfers).
    static SimData longTrack(int points);
};

} // namespace trekora::sim
