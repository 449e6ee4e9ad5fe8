#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

// Times in GPX files are ISO 8601 in UTC ("2024-05-01T10:00:00Z", with an
// optional fraction and an optional offset instead of "Z"). The table keeps a
// track point's time as receiver seconds (seconds since 1989-12-31 00:00 UTC,
// as downloads write it).
namespace trekora::gpxtime {

// Unix time of the receiver's epoch.
constexpr qint64 kReceiverEpoch = 631065600;

// Milliseconds since 1970-01-01 UTC of an ISO 8601 date and time; a time
// without "Z" or an offset is taken as UTC, as GPX defines it.
std::optional<qint64> parse(QStringView text);
// The same of UTF-8 text, as a file holds it.
std::optional<qint64> parse(std::string_view text);
// "2024-05-01T10:00:00Z", with ".250" before the "Z" when there is a fraction.
QString format(qint64 msecs);

// The table's text of a track point time: receiver seconds, with up to three
// decimals when the time has a fraction.
QString receiverSeconds(qint64 msecs);
// The time a table cell gives: receiver seconds, or an ISO 8601 text, or a
// date "M/D/YYYY" with a time "H:MM:SS" (real-time rows); none when empty or
// unreadable.
std::optional<qint64> fromCell(QStringView cell);
std::optional<qint64> fromDateAndTime(QStringView date, QStringView time);

} // namespace trekora::gpxtime
