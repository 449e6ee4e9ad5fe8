#pragma once

#include "sim/SimData.h"

#include <QDateTime>
#include <QList>

namespace trekora::sim {

// Where the simulated unit's owner is at one moment, and what a receiver
// would say about it. Lengths in metres, speeds in metres per second,
// angles in degrees.
struct WalkSample {
    bool fix = true; // false while the fix is lost
    double latitude = 0;
    double longitude = 0;
    double altitude = 0; // above mean sea level
    double speed = 0;    // over ground
    double course = 0;   // true, 0 to 360
    double climb = 0;
    double eph = 0; // estimated errors, horizontal, vertical and overall
    double epv = 0;
    double epe = 0;
    int satellites = 0; // in use
    QDateTime time;     // UTC

    double east() const;
    double north() const;
};

// A walk along a path at a walker's pace, with a gently varying speed and
// error estimate. The path is walked from its first point to its last and
// then back to the start, round and round. The walk can lose its fix for a
// while, again and again (the fix-loss fault).
class PositionWalk {
public:
    struct Vertex {
        double latitude = 0;
        double longitude = 0;
        double altitude = 0;
    };

    static constexpr double kWalkingSpeed = 1.4;
    static constexpr double kDefaultAltitude = 1200.0;

    explicit PositionWalk(QList<Vertex> path);
    // The first track of `data` with two points or more, else a loop of
    // about 250 m through the first waypoint (or Cook's Meadow in Yosemite).
    static PositionWalk fromData(const SimData& data);

    // Every `goodMs` of fix the fix is lost for `lostMs`; 0 never loses it.
    void setFixLoss(int goodMs, int lostMs);

    WalkSample sample(const QDateTime& utc) const;
    void advance(double seconds);
    void restart();

    double elapsed() const { return m_elapsed; }
    const QList<Vertex>& path() const { return m_path; }

private:
    double speedAt(double elapsed) const;
    bool fixAt(double elapsed) const;

    QList<Vertex> m_path;
    QList<double> m_legLength; // leg i runs from vertex i to vertex i + 1 (wrapping)
    int m_leg = 0;
    double m_along = 0; // metres along the current leg
    double m_elapsed = 0;
    int m_goodMs = 0;
    int m_lostMs = 0;
};

} // namespace trekora::sim
