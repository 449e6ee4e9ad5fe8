/*
 * Decides whether a live position is far enough, in time and in distance, from the last remembered
 * one. Callers call accepts, then remember on success.
 */
#include "realtime/AcceptanceRule.h"

#include "core/TextConventions.h"
#include "realtime/Geodesy.h"

namespace trekora::realtime {

bool AcceptanceRule::accepts(const RealTimeOptions& options, double latitude, double longitude,
                             const QDateTime& now, bool singlePoint) const {
    if (singlePoint || !m_last)
        return true;
    if (options.timeCheck) {
        // Whole calendar seconds, as a clock on the wall counts them.
        const qint64 elapsed = now.toSecsSinceEpoch() - m_last->time.toSecsSinceEpoch();
        // Example: a time value of "5" with 3 seconds elapsed rejects the position, while exactly
        // 5 passes.
        if (double(elapsed) < text::val(options.timeValue))
            return false;
    }
    if (options.distanceCheck) {
        const double metres =
            Calculate_Distance(m_last->longitude, m_last->latitude, longitude, latitude, "K") *
            1000;
        // The distance is in metres, so a position exactly at the tolerance passes.
        if (text::val(options.distanceValue) > metres)
            return false;
    }
    return true;
}

} // namespace trekora::realtime
