/*
 * Turns each replayed line into a wait: timeOfDay reads hhmmss from an RMC or GGA head that
 * splitHead finds, and delayBefore keeps two log-time clocks, the cursor of lines handed on and
 * the time the last stamp was due, whose difference is the wait. Unstamped lines cost their
 * transmission time at kLineBaud. reset() must run before a new replay so that the first stamp
 * only anchors the clocks.
 */
#include "gps/transport/NmeaReplayPacer.h"

#include <algorithm>
#include <cmath>

namespace trekora::gps {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kBitsPerCharacter = 10; // 8N1

int digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Reads text[at] and text[at + 1] unchecked, so the caller must ensure both exist; -1 when either
// is not a digit.
int twoDigits(QByteArrayView text, qsizetype at) {
    const int a = digit(text[at]);
    const int b = digit(text[at + 1]);
    return a < 0 || b < 0 ? -1 : a * 10 + b;
}

// The sentence name without its talker ("RMC" of "$GPRMC") and the first
// field, when the line looks like a sentence.
bool splitHead(QByteArrayView line, QByteArrayView& name, QByteArrayView& field) {
    // Requires a five-letter head after '$' and a comma at index 6, so "$GPRMC," qualifies but a
    // shorter head does not; the name is the three letters after the two-letter talker.
    if (line.size() < 7 || line[0] != '$' || line[6] != ',')
        return false;
    name = line.sliced(3, 3);
    const qsizetype start = 7;
    qsizetype end = start;
    while (end < line.size() && line[end] != ',' && line[end] != '*' && line[end] != '\r' &&
           line[end] != '\n')
        ++end;
    field = line.sliced(start, end - start);
    return true;
}

} // namespace

NmeaReplayPacer::NmeaReplayPacer(double speed)
    : m_speed(std::isfinite(speed) && speed > 0 ? speed : 1.0) {}

void NmeaReplayPacer::reset() {
    m_cursorMs = 0;
    m_stampAtMs = 0;
    m_lastStamp.reset();
}

std::optional<double> NmeaReplayPacer::timeOfDay(QByteArrayView line) {
    QByteArrayView name, field;
    if (!splitHead(line, name, field) || (name != "RMC" && name != "GGA"))
        return std::nullopt;
    // Six digits, or up to a dot and five fraction digits; "123519.00" gives 12·3600 + 35·60 + 19
    // = 45319 s.
    if (field.size() < 6 || field.size() > 12)
        return std::nullopt;
    const int h = twoDigits(field, 0);
    const int m = twoDigits(field, 2);
    const int s = twoDigits(field, 4);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    double fraction = 0;
    if (field.size() > 6) {
        if (field[6] != '.')
            return std::nullopt;
        double scale = 0.1;
        for (qsizetype i = 7; i < field.size(); ++i, scale /= 10) {
            const int d = digit(field[i]);
            if (d < 0)
                return std::nullopt;
            fraction += d * scale;
        }
    }
    return h * 3600.0 + m * 60.0 + s + fraction;
}

double NmeaReplayPacer::delayBefore(QByteArrayView line) {
    double waitMs = 0;
    if (const auto stamp = timeOfDay(line)) {
        if (m_lastStamp) {
            double dt = *stamp - *m_lastStamp;
            // Example: 235959 then 000001 gives dt = 1 − 86399 = −86398, below −43200, so 86400 is
            // added and dt becomes 2 s.
            if (dt < -kSecondsPerDay / 2)
                dt += kSecondsPerDay; // over midnight
            dt = std::clamp(dt, 0.0, kMaxGapMs / 1000.0);
            m_stampAtMs += dt * 1000.0;
            waitMs = std::max(0.0, m_stampAtMs - m_cursorMs);
        } else {
            // The first stamp after reset anchors the stamp clock to the cursor and costs no wait.
            m_stampAtMs = m_cursorMs;
        }
        m_lastStamp = stamp;
    } else {
        // Example: an 80-character line takes 80 × 10 × 1000 / 4800 ≈ 166.7 ms, capped at
        // kMaxUnstampedMs.
        const double lineMs =
            static_cast<double>(line.size()) * kBitsPerCharacter * 1000.0 / kLineBaud;
        waitMs = std::min(lineMs, static_cast<double>(kMaxUnstampedMs));
    }
    m_cursorMs += waitMs;
    // Lateness beyond the last stamp is caught up; the cursor never runs
    // ahead of the stamps by more than a gap, so it stays bounded.
    if (m_cursorMs > m_stampAtMs + kMaxGapMs)
        m_stampAtMs = m_cursorMs - kMaxGapMs;
    // Only the returned wait is scaled; both clocks stay in log time, so the speed never changes
    // the gap bounds.
    return waitMs / m_speed;
}

} // namespace trekora::gps
