#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// Times of photographs and GPS records, as the hot-link window reads them.
// Texts are read in the fixed forms that occur, never by the user's locale:
//   EXIF        2005:07:04 09:05:03  (also with .fraction and +02:00 after it)
//   Y/M/D       2005/07/04 09:05:03
//   M/D/Y       7/4/2005 9:05:03 PM  (hours with or without AM/PM, or none)
//   receiver    14:32 04 JUL 05      (a comment "CRTD 14:32 04-JUL-05" once normalised)
//   ISO 8601    2005-07-04T09:05:03Z (offset or Z optional)
// Two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999. A text of
// another form is not a date.
namespace trekora::tools {

// A moment as a clock showed it: seconds since 1970-01-01 00:00 of that
// clock, and the clock's offset from UTC when the text said it.
struct TimeStamp {
    std::int64_t wall = 0;
    std::optional<int> utcOffset; // seconds east of UTC

    // The UTC moment, when the offset is known.
    std::optional<std::int64_t> utc() const {
        if (!utcOffset)
            return std::nullopt;
        return wall - *utcOffset;
    }
};

std::optional<TimeStamp> ParseDateText(QStringView text);

// Seconds from `earlier` to `later`: between the UTC moments when both
// offsets are known, else between the clock readings.
std::int64_t SecondsBetween(const TimeStamp& later, const TimeStamp& earlier);

// A record's time text made readable: every "CRTD" removed, every "-" made
// a blank, and when that is no date its first two ":" made "/".
QString NormaliseRecordTime(const QString& text);
// An image's time text: when it is no date, its first two ":" made "/".
QString NormaliseImageTime(const QString& text);

// The time of a record's time text: the text as it stands, else the
// normalised text. A whole number is a receiver track time: seconds since
// 1989-12-31 00:00 UTC.
std::optional<TimeStamp> RecordTime(const QString& text);
// The time of an image's time text.
std::optional<TimeStamp> ImageTime(const QString& text);

// The calibration dialog's boxes: "MM/dd/yyyy" and "HH:mm:ss".
QString DateBoxText(const TimeStamp& t);
QString TimeBoxText(const TimeStamp& t);

// Days, hours, minutes and seconds of a number of seconds, "d_h:m:s",
// each part keeping the sign of the value (3725 → "0_1:2:5",
// -3725 → "0_-1:-2:-5"). Empty unless the text is a number.
QString FormatSeconds(const QString& value);

// Image time minus GPS time in whole seconds, from the dialog's four boxes;
// nothing unless both are dates.
std::optional<std::int64_t> calcTimeDifference(const QString& imageDate, const QString& imageTime,
                                               const QString& gpsDate, const QString& gpsTime);

// The threshold caption "h:m:s" in seconds (0 = no limit): three numeric
// parts, each rounded halves to even. Nothing for any other caption.
std::optional<std::int64_t> ThresholdSeconds(const QString& caption);
// The calibration caption as a whole number of seconds (halves to even);
// nothing unless it is a number within 32 bits.
std::optional<std::int64_t> CalibrationSeconds(const QString& caption);

} // namespace trekora::tools
