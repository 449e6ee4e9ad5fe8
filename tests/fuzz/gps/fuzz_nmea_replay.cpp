// The replay's reader of recorded NMEA logs: time stamps and the pace they
// set. Whatever a log holds, every wait stays within its bounds.
#include "gps/transport/NmeaReplayPacer.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using trekora::gps::NmeaReplayPacer;
    if (size == 0)
        return 0;
    // The first byte picks the speed, 0.25 to 64.
    const double speed = 0.25 * (1 + data[0] % 256);
    const QByteArrayView text(reinterpret_cast<const char*>(data + 1),
                              static_cast<qsizetype>(size - 1));
    NmeaReplayPacer pacer(speed);
    const double longest = std::max(NmeaReplayPacer::kMaxGapMs, NmeaReplayPacer::kMaxUnstampedMs);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        if (const auto t = NmeaReplayPacer::timeOfDay(line); t && (*t < 0 || *t >= 86400))
            __builtin_trap();
        const double wait = pacer.delayBefore(line);
        if (!(wait >= 0) || wait > longest / speed + 1)
            __builtin_trap();
        start = end + 1;
    }
    return 0;
}
