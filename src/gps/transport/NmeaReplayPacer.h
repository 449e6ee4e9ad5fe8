#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace trekora::gps {

// When each line of a recorded NMEA log is due, so that a replay runs at the
// pace the receiver kept. RMC and GGA sentences carry the time of day: a line
// with a time stamp is due that much later than the previous stamp. A line
// without one takes the time a 4800-baud line needs to carry it, so a log
// without stamps still plays at a steady pace. Lateness (more unstamped text
// than the line could carry) is caught up at the next stamp.
//
// Gaps are bounded, so a log that was paused for an hour does not stall the
// replay: a stamp more than kMaxGapMs after the previous one counts as
// kMaxGapMs, and a stamp that goes back (other than over midnight) counts as
// no time at all.
class NmeaReplayPacer {
public:
    static constexpr qint64 kMaxGapMs = 10'000;
    static constexpr qint64 kMaxUnstampedMs = 1'000;
    static constexpr int kLineBaud = 4800;

    explicit NmeaReplayPacer(double speed = 1.0);

    // Milliseconds to wait before handing on `line` (with or without its
    // line end), given every line before it; at the replay speed. Not
    // rounded: a fast replay of a 10 Hz log waits fractions of a
    // millisecond, which add up.
    double delayBefore(QByteArrayView line);
    void reset();

    // Seconds since midnight of an RMC or GGA sentence of any talker, when
    // its time field is a valid hhmmss or hhmmss.sss.
    static std::optional<double> timeOfDay(QByteArrayView line);

private:
    double m_speed;
    double m_cursorMs = 0;  // log time of the line handed on last
    double m_stampAtMs = 0; // log time at which the last stamp was due
    std::optional<double> m_lastStamp;
};

} // namespace trekora::gps
