#pragma once

#include "realtime/RealTimeOptions.h"

#include <QDateTime>
#include <optional>

// Which live positions become logged points: a position must be at least
// the time tolerance and the distance tolerance away from the last accepted
// one (each only while its check box is ticked). A dropped position changes
// nothing, so both are measured from the last accepted position.

namespace trekora::realtime {

struct AcceptedPosition {
    double latitude = 0;
    double longitude = 0;
    QDateTime time; // local clock when it was accepted
};

class AcceptanceRule {
public:
    // Forgets the last accepted position (START).
    void reset() { m_last.reset(); }
    const std::optional<AcceptedPosition>& last() const { return m_last; }

    // True when the position passes the active tolerances (always for a
    // requested single point and for the first position). Does not remember it.
    bool accepts(const RealTimeOptions& options, double latitude, double longitude,
                 const QDateTime& now, bool singlePoint) const;
    // Makes the position the one later positions are measured from.
    void remember(double latitude, double longitude, const QDateTime& now) {
        m_last = AcceptedPosition{latitude, longitude, now};
    }

private:
    std::optional<AcceptedPosition> m_last;
};

} // namespace trekora::realtime
