#include "io/GpxTime.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>

namespace trekora::gpxtime {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's formula).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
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

// Reads `count` digits at `at`; -1 when they are not all digits.
int digits(QStringView s, qsizetype at, int count) {
    if (at + count > s.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[at + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The fixed form every GPS program writes, read without QDateTime: a long
// track has one time per point.
std::optional<qint64> parseFixed(QStringView s) {
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 ||
        minute < 0 || minute > 59 || second < 0 || second > 60 || s[4] != u'-' || s[7] != u'-' ||
        (s[10] != u'T' && s[10] != u't' && s[10] != u' ') || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    qsizetype at = 19;
    qint64 msecs = 0;
    if (at < s.size() && s[at] == u'.') {
        ++at;
        int scale = 100;
        const qsizetype start = at;
        while (at < s.size() && s[at] >= u'0' && s[at] <= u'9') {
            msecs += (s[at].unicode() - u'0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start)
            return std::nullopt;
    }
    qint64 offsetMinutes = 0;
    if (at < s.size()) {
        if (s[at] == u'Z' || s[at] == u'z') {
            ++at;
        } else if (s[at] == u'+' || s[at] == u'-') {
            const int oh = digits(s, at + 1, 2), om = digits(s, at + 4, 2);
            if (oh < 0 || om < 0 || s.size() < at + 6 || s[at + 3] != u':')
                return std::nullopt;
            offsetMinutes = (oh * 60 + om) * (s[at] == u'-' ? -1 : 1);
            at += 6;
        }
    }
    if (at != s.size())
        return std::nullopt;
    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    return seconds * 1000 + msecs;
}

} // namespace

std::optional<qint64> parse(QStringView text) {
    const QStringView s = text.trimmed();
    if (s.size() < 19)
        return std::nullopt;
    return parseFixed(s);
}

QString format(qint64 msecs) {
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
    if (auto iso = parse(s))
        return iso;
    bool ok = false;
    const double seconds = s.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || std::abs(seconds) > 1e11)
        return std::nullopt;
    return kReceiverEpoch * 1000 + std::llround(seconds * 1000.0);
}

std::optional<qint64> fromDateAndTime(QStringView date, QStringView time) {
    const QDate d = QDate::fromString(date.trimmed().toString(), QStringLiteral("M/d/yyyy"));
    const QTime t = QTime::fromString(time.trimmed().toString(), QStringLiteral("H:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t, Qt::UTC).toMSecsSinceEpoch();
}

} // namespace trekora::gpxtime
