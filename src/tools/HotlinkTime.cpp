/*
 * Reads the time texts of photos and GPS records into TimeStamps, and turns dialog captions into
 * seconds. ParseDateText is the one parser: it tries a year-first, a month-first and a
 * receiver-comment pattern in turn. RecordTime and ImageTime call it on the raw text and, failing
 * that, on a normalised text. Times are kept as clock readings counted as if in UTC, with any
 * stated offset beside them, so results never depend on the machine's zone.
 */
#include "tools/HotlinkTime.h"

#include "core/TextConventions.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace trekora::tools {

namespace {

// Seconds from 1970-01-01 to the receivers' epoch, 1989-12-31 00:00 UTC.
constexpr std::int64_t kReceiverEpoch = 631065600;
// Whole-number texts longer than this are no receiver time.
constexpr qsizetype kMaxReceiverDigits = 10;

// Four-digit years pass through; two-digit ones pivot at 30: "05" is 2005 and "45" is 1945.
int fullYear(QStringView digits) {
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

int monthOfName(QStringView name) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the first three letters count, so "JULY" and "Jul" both give 7; an unknown name gives
    // 0.
    const QString lower = name.left(3).toString().toLower();
    for (int i = 0; i < 12; ++i)
        if (lower == QLatin1String(kMonths[i]))
            return i + 1;
    return 0;
}

// "+02:00", "-0530", "Z" → seconds east of UTC.
std::optional<int> offsetOf(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    if (text == u"Z" || text == u"z")
        return 0;
    const int sign = text[0] == u'-' ? -1 : 1;
    QString digits = text.mid(1).toString();
    digits.remove(u':');
    if (digits.size() != 2 && digits.size() != 4)
        return std::nullopt;
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() == 4 ? digits.mid(2).toInt() : 0;
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    // Example: "-05:30" loses its sign and colon to "0530" and gives -(5·3600 + 30·60) = -19800.
    return sign * (hours * 3600 + minutes * 60);
}

std::optional<TimeStamp> stamp(int year, int month, int day, int hour, int minute, int second,
                               std::optional<int> offset = std::nullopt) {
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid() || year < 100)
        return std::nullopt;
    // Building the QDateTime in UTC counts the clock reading as it stands, so daylight saving or
    // the local zone never shifts it; an invalid date such as 2005-02-30 gives nothing.
    return TimeStamp{QDateTime(date, time, Qt::UTC).toSecsSinceEpoch(), offset};
}

// Hours with an optional AM/PM marker; -1 when they do not fit.
int hourOf(QStringView hours, QStringView marker) {
    int h = hours.toInt();
    if (marker.isEmpty())
        return h;
    if (h < 1 || h > 12)
        return -1;
    const bool pm = marker.startsWith(u'p', Qt::CaseInsensitive);
    // 12 AM becomes 0 and 12 PM stays 12; 9 PM gives 21, and 13 PM gives -1.
    if (h == 12)
        h = 0;
    return pm ? h + 12 : h;
}

// Hours, minutes and optional seconds; a fraction after the seconds is matched but not captured,
// so it is dropped.
const QString kTime = QStringLiteral(R"((\d{1,2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?)");

} // namespace

std::optional<TimeStamp> ParseDateText(QStringView input) {
    const QString text = input.toString().simplified();
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    // Year first: EXIF, Y/M/D and ISO 8601.
    static const QRegularExpression yearFirst(
        QStringLiteral(R"(^(\d{4})([:/-])(\d{1,2})\2(\d{1,2})(?:[T ])") + kTime +
        QStringLiteral(R"((?: ?(Z|z|[+-]\d{2}:?\d{2}))?)?$)"));
    // The \2 back-reference requires both date separators to match, so "2005-07/04" is no date;
    // the time part is optional, and empty captures become 0 through toInt, so a date alone reads
    // as midnight.
    if (const QRegularExpressionMatch m = yearFirst.match(text); m.hasMatch()) {
        const std::optional<int> offset = offsetOf(m.capturedView(8));
        // An offset that is written but cannot be read, such as "+15:00", rejects the whole text
        // rather than being dropped.
        if (!m.capturedView(8).isEmpty() && !offset)
            return std::nullopt;
        return stamp(m.capturedView(1).toInt(), m.capturedView(3).toInt(),
                     m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                     m.capturedView(6).toInt(), m.capturedView(7).toInt(), offset);
    }
    // Month first: M/D/YYYY with an optional time.
    static const QRegularExpression monthFirst(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})(?: )") + kTime +
        QStringLiteral(R"( ?([AaPp][Mm])?)?$)"));
    if (const QRegularExpressionMatch m = monthFirst.match(text); m.hasMatch()) {
        const int hour = hourOf(m.capturedView(4), m.capturedView(7));
        if (hour < 0)
            return std::nullopt;
        return stamp(fullYear(m.capturedView(3)), m.capturedView(1).toInt(),
                     m.capturedView(2).toInt(), hour, m.capturedView(5).toInt(),
                     m.capturedView(6).toInt());
    }
    // The receiver's comment: time first, then day, month name and year.
    static const QRegularExpression receiver(
        QStringLiteral("^") + kTime +
        QStringLiteral(R"( (\d{1,2}) ([A-Za-z]{3,9}) (\d{4}|\d{2})$)"));
    // Example: "14:32 04 JUL 05" gives 2005-07-04 14:32:00 with no offset.
    if (const QRegularExpressionMatch m = receiver.match(text); m.hasMatch()) {
        const int month = monthOfName(m.capturedView(5));
        if (month == 0)
            return std::nullopt;
        return stamp(fullYear(m.capturedView(6)), month, m.capturedView(4).toInt(),
                     m.capturedView(1).toInt(), m.capturedView(2).toInt(),
                     m.capturedView(3).toInt());
    }
    return std::nullopt;
}

std::int64_t SecondsBetween(const TimeStamp& later, const TimeStamp& earlier) {
    if (later.utcOffset && earlier.utcOffset)
        return *later.utc() - *earlier.utc();
    return later.wall - earlier.wall;
}

namespace {

// Example: "2005:07:04 09:05:03" becomes "2005/07/04 09:05:03"; any later colons stay.
QString replaceFirstColons(QString text) {
    for (int n = 0; n < 2; ++n) {
        const qsizetype at = text.indexOf(u':');
        if (at < 0)
            break;
        text[at] = u'/';
    }
    return text;
}

} // namespace

QString NormaliseRecordTime(const QString& text) {
    QString t = text;
    t.remove(QStringLiteral("CRTD"));
    // Example: "CRTD 14:32 04-JUL-05" becomes " 14:32 04 JUL 05", which ParseDateText reads after
    // simplifying.
    t.replace(u'-', u' ');
    if (ParseDateText(t))
        return t;
    return replaceFirstColons(t);
}

QString NormaliseImageTime(const QString& text) {
    if (ParseDateText(text))
        return text;
    return replaceFirstColons(text);
}

std::optional<TimeStamp> RecordTime(const QString& text) {
    const QString t = text.trimmed();
    // Up to ten digits count as receiver seconds with offset 0, so "0" is 1989-12-31 00:00 UTC.
    if (!t.isEmpty() && t.size() <= kMaxReceiverDigits &&
        std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return TimeStamp{kReceiverEpoch + t.toLongLong(), 0};
    // The raw text is tried before normalising because the dash replacement would break ISO dates
    // and negative offsets.
    if (std::optional<TimeStamp> direct = ParseDateText(t))
        return direct;
    return ParseDateText(NormaliseRecordTime(t));
}

std::optional<TimeStamp> ImageTime(const QString& text) {
    return ParseDateText(NormaliseImageTime(text));
}

QString DateBoxText(const TimeStamp& t) {
    // The wall value is shown as it stands, ignoring any offset, so the boxes repeat the clock
    // reading.
    return QDateTime::fromSecsSinceEpoch(t.wall, Qt::UTC).toString(QStringLiteral("MM/dd/yyyy"));
}

QString TimeBoxText(const TimeStamp& t) {
    return QDateTime::fromSecsSinceEpoch(t.wall, Qt::UTC).toString(QStringLiteral("HH:mm:ss"));
}

QString FormatSeconds(const QString& value) {
    if (!text::isNumeric(value))
        return {};
    const double v = text::val(value);
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
        return {};
    // C++ division truncates toward zero, which is why each part keeps the value's sign; 90061
    // gives "1_1:1:1".
    const std::int64_t n = text::roundHalfEven(v);
    const std::int64_t s = n % 60;
    const std::int64_t m = (n / 60) % 60;
    const std::int64_t h = (n / 3600) % 24;
    const std::int64_t d = n / 86400;
    return QStringLiteral("%1_%2:%3:%4").arg(d).arg(h).arg(m).arg(s);
}

std::optional<std::int64_t> calcTimeDifference(const QString& imageDate, const QString& imageTime,
                                               const QString& gpsDate, const QString& gpsTime) {
    const std::optional<TimeStamp> image = ParseDateText(imageDate + u' ' + imageTime);
    const std::optional<TimeStamp> gps = ParseDateText(gpsDate + u' ' + gpsTime);
    if (!image || !gps)
        return std::nullopt;
    // Only clock readings are compared, since the boxes' formats carry no offset. Example: image
    // 10:02:00 and GPS 10:00:00 on one day give 120.
    return image->wall - gps->wall;
}

std::optional<std::int64_t> ThresholdSeconds(const QString& caption) {
    const QStringList parts = caption.trimmed().split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    double values[3];
    for (int i = 0; i < 3; ++i) {
        if (!text::isNumeric(parts[i]))
            return std::nullopt;
        values[i] = text::val(parts[i]);
        // The 1e9 bound keeps hours times 3600 within 64 bits.
        if (!std::isfinite(values[i]) || std::fabs(values[i]) > 1e9)
            return std::nullopt;
    }
    // Hours are rounded after scaling, but minutes and seconds before: "1.5:0:0" gives 5400, while
    // "0:1.5:0" gives 2 × 60 = 120.
    return text::roundHalfEven(values[0] * 3600) + text::roundHalfEven(values[1]) * 60 +
           text::roundHalfEven(values[2]);
}

std::optional<std::int64_t> CalibrationSeconds(const QString& caption) {
    if (!text::isNumeric(caption))
        return std::nullopt;
    const std::optional<std::int32_t> v = text::toInt32(text::val(caption));
    if (!v)
        return std::nullopt;
    return *v;
}

} // namespace trekora::tools
