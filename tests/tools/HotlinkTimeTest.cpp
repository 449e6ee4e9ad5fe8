/*
 * Checks the time helpers used for hotlinking: ParseDateText turns text into a TimeStamp of wall
 * seconds plus an optional UTC offset, RecordTime and the Normalise functions prepare record and
 * image texts for it, and SecondsBetween compares stamps. Expected wall values come from at, which
 * reads the calendar fields as UTC, so a zoned text's wall value is its local clock reading and
 * the zone lives only in utcOffset.
 */
#include "tools/HotlinkTime.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace trekora::tools;

namespace {

std::int64_t at(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

TEST(HotlinkTimeTest, ReadsTheFormsThatOccurAndNothingElse) {
    struct Case {
        const char* text;
        std::int64_t wall;
        std::optional<int> offset;
    };
    // Offsets are in seconds: "+02:00" is 7200 and "-05:30" is -(5·3600 + 30·60) = -19800; an
    // empty offset means the text names no zone. "99" lands in 1999, "12:00:00 AM" is hour 0, a
    // date alone is midnight, and the ".25" fraction leaves the wall value whole.
    const Case dates[] = {
        {"2005:07:04 09:05:03", at(2005, 7, 4, 9, 5, 3), {}},
        {"2005:07:04 09:05:03.25+02:00", at(2005, 7, 4, 9, 5, 3), 7200},
        {"2005/07/04 09:05:03", at(2005, 7, 4, 9, 5, 3), {}},
        {"7/4/2005 9:05:03", at(2005, 7, 4, 9, 5, 3), {}},
        {"07/04/2005 09:05:03 PM", at(2005, 7, 4, 21, 5, 3), {}},
        {"12/31/99 12:00:00 AM", at(1999, 12, 31, 0, 0, 0), {}},
        {"7/4/2005", at(2005, 7, 4, 0, 0, 0), {}},
        {"14:32 04 JUL 05", at(2005, 7, 4, 14, 32, 0), {}},
        {" 14:32 04 Jul 2005 ", at(2005, 7, 4, 14, 32, 0), {}},
        {"2005-07-04T09:05:03Z", at(2005, 7, 4, 9, 5, 3), 0},
        {"2005-07-04T09:05:03-05:30", at(2005, 7, 4, 9, 5, 3), -19800},
        {"2005-07-04 09:05", at(2005, 7, 4, 9, 5, 0), {}},
    };
    for (const Case& c : dates) {
        const std::optional<TimeStamp> t = ParseDateText(QString::fromLatin1(c.text));
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->wall, c.wall) << c.text;
        EXPECT_EQ(t->utcOffset, c.offset) << c.text;
    }
    // Refused: month 13, 30 February, an unknown month name, hour 25, bare digits, PM on hour 13,
    // a 99-hour offset and a time with no date.
    for (const char* text :
         {"", "hello", "13/32/2005 10:00:00", "2/30/2005", "14:32 04 XYZ 05", "2005:07:04 25:00:00",
          "1234567", "7/4/2005 13:00:00 PM", "2005-07-04T09:05:03+99:00", "12:30"})
        EXPECT_FALSE(ParseDateText(QString::fromLatin1(text))) << text;
}

TEST(HotlinkTimeTest, RecordAndImageTextsAreNormalisedFirst) {
    // The expected text drops the leading word but keeps its blank and turns dashes into spaces;
    // the parser takes the leading blank, as the padded case above shows.
    EXPECT_EQ(NormaliseRecordTime("CRTD 14:32 04-JUL-05"), " 14:32 04 JUL 05");
    EXPECT_EQ(NormaliseImageTime("2005:07:04 09:05:03"), "2005:07:04 09:05:03");
    EXPECT_EQ(NormaliseImageTime("2005:07:04x09:05:03"), "2005/07/04x09:05:03");
    EXPECT_EQ(RecordTime("CRTD 14:32 04-JUL-05")->wall, at(2005, 7, 4, 14, 32, 0));
    EXPECT_EQ(RecordTime("2005-07-04T09:05:03Z")->wall, at(2005, 7, 4, 9, 5, 3));
    // A track point's time: receiver seconds since 1989-12-31 UTC.
    const std::optional<TimeStamp> track = RecordTime("0");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->wall, at(1989, 12, 31, 0, 0, 0));
    EXPECT_EQ(track->utcOffset, 0);
    EXPECT_FALSE(RecordTime("not a date"));
    EXPECT_FALSE(RecordTime(""));

    // Moments compare in UTC when both sides know their offset.
    const TimeStamp local{at(2005, 7, 4, 11, 0, 0), 7200};
    const TimeStamp utc{at(2005, 7, 4, 9, 0, 0), 0};
    const TimeStamp clock{at(2005, 7, 4, 9, 0, 0), {}};
    EXPECT_EQ(SecondsBetween(local, utc), 0);
    // The zoned pair gives 11:00 at +7200 = 09:00 UTC, so 0; against the unzoned clock the
    // readings are compared, 11:00 − 09:00 = 7200, first minus second.
    EXPECT_EQ(SecondsBetween(local, clock), 7200);
}

TEST(HotlinkTimeTest, FormatSecondsKeepsTheSignInEveryPart) {
    struct Case {
        const char* value;
        const char* text;
    };
    // Output is days_hours:minutes:seconds, e.g. 90061 = 86400 + 3600 + 60 + 1 gives "1_1:1:1"; a
    // zero day part stays "0" even when negative, and text that is no number gives "".
    for (const Case& c :
         {Case{"3725", "0_1:2:5"}, Case{"90061", "1_1:1:1"}, Case{"-3725", "0_-1:-2:-5"},
          Case{"-90061", "-1_-1:-1:-1"}, Case{"0", "0_0:0:0"}, Case{"86400", "1_0:0:0"},
          Case{"", ""}, Case{"abc", ""}})
        EXPECT_EQ(FormatSeconds(QString::fromLatin1(c.value)), QString::fromLatin1(c.text))
            << c.value;
}

TEST(HotlinkTimeTest, CalibrationIsImageMinusGpsFromTheDialogBoxes) {
    EXPECT_EQ(calcTimeDifference("07/04/2005", "10:00:00", "07/04/2005", "09:00:00"), 3600);
    // Across midnight 7/3 23:59:50 minus 7/4 00:00:10 is -20; an empty box gives no value.
    EXPECT_EQ(calcTimeDifference("07/03/2005", "23:59:50", "07/04/2005", "00:00:10"), -20);
    EXPECT_FALSE(calcTimeDifference("07/04/2005", "", "", "09:00:00"));

    EXPECT_EQ(ThresholdSeconds("1:0:0"), 3600);
    EXPECT_EQ(ThresholdSeconds("0:5:0"), 300);
    EXPECT_EQ(ThresholdSeconds("0:0:2.5"), 2); // halves to even
    // Each of the three parts may be fractional, so 0.5 h is 1800 s; fewer parts or a non-number
    // give no value.
    EXPECT_EQ(ThresholdSeconds("0.5:0:0"), 1800);
    EXPECT_EQ(ThresholdSeconds("0:0:0"), 0);
    EXPECT_FALSE(ThresholdSeconds("1:0"));
    EXPECT_FALSE(ThresholdSeconds("a:0:0"));
    EXPECT_EQ(CalibrationSeconds("-3600"), -3600);
    EXPECT_EQ(CalibrationSeconds("10.5"), 10);
    EXPECT_FALSE(CalibrationSeconds("3e12"));
    EXPECT_FALSE(CalibrationSeconds("one hour"));
}

} // namespace
