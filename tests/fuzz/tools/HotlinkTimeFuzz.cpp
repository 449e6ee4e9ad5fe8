// Feeds arbitrary text to the readers of photo and record times and of the
// hot-link window's captions: they answer or refuse, and what they answer
// is a real date.
#include "tools/HotlinkTime.h"

#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekora::tools;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const std::optional<TimeStamp>& t :
         {ParseDateText(text), RecordTime(text), ImageTime(text)}) {
        if (!t)
            continue;
        if (!QDateTime::fromSecsSinceEpoch(t->wall, Qt::UTC).isValid())
            std::abort();
        (void)DateBoxText(*t);
        (void)SecondsBetween(*t, *t);
    }
    (void)NormaliseRecordTime(text);
    (void)FormatSeconds(text);
    (void)ThresholdSeconds(text);
    (void)CalibrationSeconds(text);
    const qsizetype half = text.size() / 2;
    (void)calcTimeDifference(text.left(half), text.mid(half), text.mid(half), text.left(half));
    return 0;
}
