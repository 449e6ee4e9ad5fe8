/*
 * Converts between GPX time text and milliseconds since 1970-01-01 UTC. It also reads table cells
 * that hold either such text or a count of seconds from kReceiverEpoch. Fixed-form timestamps are
 * parsed by hand, through one template that serves both a file's UTF-8 and QString cells, with day
 * counts from a civil-date formula. format() writes the reverse form, with milliseconds only when
 * they are not zero.
 */
#include "io/GpxTime.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>

namespace trekora::gpxtime {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's formula).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    // Years are counted from March so that the leap day falls last; January and February count
    // toward the year before.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

struct Civil {
    qint64 year;
    unsigned month;
    unsigned day;
};

// The date of a day count since 1970-01-01 (the inverse of daysFromCivil).
Civil civilFromDays(qint64 z) {
    // Shifts the count to start at 0000-03-01, the base that daysFromCivil subtracts.
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<qint64>(yoe) + era * 400 + (m <= 2), m, d};
}

// These overloads let parseFixed read QStringView and std::string_view alike. Bytes are widened
// unsigned, so a non-ASCII byte never equals a digit or a separator.
char16_t unit(QStringView s, qsizetype at) {
    return s[at].unicode();
}
char16_t unit(std::string_view s, qsizetype at) {
    return static_cast<unsigned char>(s[size_t(at)]);
}
qsizetype length(QStringView s) {
    return s.size();
}
qsizetype length(std::string_view s) {
    return qsizetype(s.size());
}

// Reads `count` digits at `at`; -1 when they are not all digits.
template <class View> int digits(View s, qsizetype at, int count) {
    if (at + count > length(s))
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = unit(s, at + i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The fixed form every GPS program writes, read without QDateTime: a long
// track has one time per point. Read from a file's UTF-8 or from a cell.
template <class View> std::optional<qint64> parseFixed(View s) {
    const qsizetype size = length(s);
    // "YYYY-MM-DDThh:mm:ss" is 19 units long, so shorter text cannot match.
    if (size < 19)
        return std::nullopt;
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    const char16_t t = unit(s, 10);
    // Each field is checked against its own range, not against the month's length. Hour 24 and
    // second 60 are accepted.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 ||
        minute < 0 || minute > 59 || second < 0 || second > 60 || unit(s, 4) != u'-' ||
        unit(s, 7) != u'-' || (t != u'T' && t != u't' && t != u' ') || unit(s, 13) != u':' ||
        unit(s, 16) != u':')
        return std::nullopt;
    qsizetype at = 19;
    qint64 msecs = 0;
    // The scale runs 100, 10, 1 and then 0, so ".5" gives 500 ms and ".123456" gives 123; further
    // digits add nothing.
    if (at < size && unit(s, at) == u'.') {
        ++at;
        int scale = 100;
        const qsizetype start = at;
        while (at < size && unit(s, at) >= u'0' && unit(s, at) <= u'9') {
            msecs += (unit(s, at) - u'0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start)
            return std::nullopt;
    }
    qint64 offsetMinutes = 0;
    if (at < size) {
        const char16_t zone = unit(s, at);
        if (zone == u'Z' || zone == u'z') {
            ++at;
        } else if (zone == u'+' || zone == u'-') {
            // Only "+hh:mm" or "-hh:mm" is accepted, so "+0200" fails. The offset is subtracted
            // below: "12:00:00+02:00" is 10:00 UTC.
            const int oh = digits(s, at + 1, 2), om = digits(s, at + 4, 2);
            if (oh < 0 || om < 0 || size < at + 6 || unit(s, at + 3) != u':')
                return std::nullopt;
            offsetMinutes = (oh * 60 + om) * (zone == u'-' ? -1 : 1);
            at += 6;
        }
    }
    // Anything left over rejects the text; outer white space has already been trimmed by parse().
    if (at != size)
        return std::nullopt;
    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    // For example, 1970-01-02T00:00:00Z gives days = 1, so 86400 seconds and 86400000 ms.
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    return seconds * 1000 + msecs;
}

} // namespace

std::optional<qint64> parse(QStringView text) {
    return parseFixed(text.trimmed());
}

std::optional<qint64> parse(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return parseFixed(text);
}

QString format(qint64 msecs) {
    // Floored remainders keep times before 1970 right. For -1 ms: millis = 999, seconds = -1,
    // secondOfDay = 86399 and day = -1, which gives 1969-12-31T23:59:59.999Z.
    const qint64 millis = ((msecs % 1000) + 1000) % 1000;
    const qint64 seconds = (msecs - millis) / 1000;
    const qint64 secondOfDay = ((seconds % 86400) + 86400) % 86400;
    const auto [year, month, day] = civilFromDays((seconds - secondOfDay) / 86400);
    char buffer[40];
    int n = std::snprintf(
        buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
        static_cast<long long>(year), month, day, static_cast<long long>(secondOfDay / 3600),
        static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    if (millis != 0)
        n += std::snprintf(buffer + n, sizeof buffer - size_t(n), ".%03lld",
                           static_cast<long long>(millis));
    buffer[n++] = 'Z';
    return QString::fromLatin1(buffer, n);
}

QString receiverSeconds(qint64 msecs) {
    // Whole seconds are written as an integer; otherwise three decimals are written and trailing
    // zeros cut, so 1500 ms past the epoch gives "1.5".
    const qint64 relative = msecs - kReceiverEpoch * 1000;
    if (relative % 1000 == 0)
        return QString::number(relative / 1000);
    QString text = QString::number(double(relative) / 1000.0, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

std::optional<qint64> fromCell(QStringView cell) {
    const QStringView s = cell.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // ISO text is tried first. Otherwise the cell is a number of seconds from kReceiverEpoch,
    // rounded to the millisecond, and magnitudes over 1e11 seconds are refused.
    if (auto iso = parse(s))
        return iso;
    bool ok = false;
    const double seconds = s.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || std::abs(seconds) > 1e11)
        return std::nullopt;
    return kReceiverEpoch * 1000 + std::llround(seconds * 1000.0);
}

std::optional<qint64> fromDateAndTime(QStringView date, QStringView time) {
    // The date is read as month/day/year and the time as H:mm:ss, both taken as UTC; for example
    // "7/4/2020" with "9:05:00".
    const QDate d = QDate::fromString(date.trimmed().toString(), QStringLiteral("M/d/yyyy"));
    const QTime t = QTime::fromString(time.trimmed().toString(), QStringLiteral("H:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t, Qt::UTC).toMSecsSinceEpoch();
}

} // namespace trekora::gpxtime
