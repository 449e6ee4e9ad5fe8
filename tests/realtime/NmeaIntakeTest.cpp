/*
 * Drives the tracking session's NMEA intake through onSentence and checks the table rows, the
 * host's labels and the sentence store that collects values between positions. Each test first
 * starts tracking from the menu. Other sentences only fill the store. An RMC sentence that carries
 * a fix turns the store's values and its own fields into one row, and the store is then emptied.
 * The cases cover unit conversions, the time tolerance, a datum other than WGS 84, receivers
 * without a fix, the desktop partner's stop marker and malformed input.
 */
#include "realtime/TrackingFixture.h"

#include <QFile>

using namespace trekora;
using namespace trekora::test;

namespace {

const QString kRmc =
    QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");

class NmeaIntakeTest : public TrackingTest {
protected:
    void SetUp() override {
        TrackingTest::SetUp();
        // Puts the fake host in NMEA mode, which the session reads through nmeaMode.
        host.nmea = true;
    }
    void feed(const QStringList& sentences) {
        for (const QString& s : sentences)
            tracking->onSentence(s);
    }
    // Builds an RMC at the given coordinate strings and keeps kRmc's time, speed, course, date and
    // checksum; the tests that use it still expect a row, so the checksum is not recomputed.
    QString rmcAt(const char* lat, const char* ns, const char* lon, const char* ew) const {
        return QStringLiteral("$GPRMC,123519,A,%1,%2,%3,%4,022.4,084.4,230394,003.1,W*6A")
            .arg(QLatin1String(lat), QLatin1String(ns), QLatin1String(lon), QLatin1String(ew));
    }
};

TEST_F(NmeaIntakeTest, RmcRowFromTheStore) {
    tracking->mnuStartRealTime_Click();
    // GSA, PGRME and DBT only fill the store; the RMC then makes the one row, with epe 25.0 from
    // PGRME's third value, the DOPs from GSA and 0.50 metres of depth from DBT.
    feed({"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39", "$PGRME,15.0,M,45.0,M,25.0,M*1C",
          "$GPDBT,1.0,f,0.5,M,0.2,F", kRmc});
    ASSERT_EQ(records(), 1);
    EXPECT_EQ(rowText(1),
              "RTIMEWPT,rt1,48.1173,11.516667,48117.30000000,11516.66700000,0,25.0,15.0,45.0,2.5,"
              "1.3,2.1,22.4,084.4,3.1,W,0,3,0,0,0,0.50,03/23/2094,12:35:19,");
    // 123519 shows as 12:35:19, and the epe label carries its unit.
    EXPECT_EQ(host.lat, "48.1173");
    EXPECT_EQ(host.epe, "25.0 meters");
    EXPECT_EQ(host.date, "03/23/2094");
    EXPECT_EQ(host.time, "12:35:19");
    EXPECT_TRUE(host.nmeaShown);
    // Once its values are in a row, the store is empty.
    EXPECT_TRUE(tracking->sentenceStore().isEmpty());
}

TEST_F(NmeaIntakeTest, Conversions) {
    struct Case {
        const char* name;
        QStringList before;
        QString rmc;
        bool meters;
        const char* field;
        const char* expected;
    };
    // Worked values: 12311.12 W is -(123 + 11.12/60) = -123.185333; 0512.3400 S is -(5 + 12.34/60)
    // = -5.205667; PGRMZ's 93 feet is 28.3 metres; DBT's 0.5 metres is 1.64 feet when feet are
    // chosen.
    const Case cases[] = {
        {"north", {}, rmcAt("4916.45", "N", "12311.12", "W"), true, "lat", "49.274167"},
        {"south", {}, rmcAt("0512.3400", "S", "12311.12", "W"), true, "lat", "-5.205667"},
        {"west", {}, rmcAt("4916.45", "N", "12311.12", "W"), true, "long", "-123.185333"},
        {"feet altitude in metres", {"$PGRMZ,93,f,3"}, kRmc, true, "alt", "28.3"},
        {"feet altitude in feet", {"$PGRMZ,93,f,3"}, kRmc, false, "alt", "93.0"},
        {"GGA altitude",
         {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"},
         kRmc,
         true,
         "alt",
         "545.4"},
        {"GGA quality",
         {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"},
         kRmc,
         true,
         "pfix",
         "1"},
        {"VTG speed in knots replaces nothing after RMC",
         {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48"},
         kRmc,
         true,
         "speed",
         "22.4"},
        {"depth in feet", {"$GPDBT,1.0,f,0.5,M,0.2,F"}, kRmc, false, "depth", "1.64"},
        {"no date",
         {},
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,,003.1,W*6A",
         true,
         "date",
         "0"},
        {"absent keys", {}, kRmc, true, "pdop", "0"},
        {"magnetic direction before the checksum", {}, kRmc, true, "mdir", "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before starting, so the row's units follow this case's tick.
        host.meters = c.meters;
        tracking->mnuStartRealTime_Click();
        feed(c.before);
        tracking->onSentence(c.rmc);
        ASSERT_EQ(records(), 1);
        EXPECT_EQ(cell(1, c.field), c.expected);
        // Each case runs in its own session, and the one-record assert shows the table starts
        // empty each time.
        tracking->mnuStopRealTime_Click();
    }
}

TEST_F(NmeaIntakeTest, OnlyRmcMakesRowsAndOtherSentencesOnlyFeedTheStore) {
    tracking->mnuStartRealTime_Click();
    feed({"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
          "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39", "$GPGSV,3,1,11,03,03,111,00*74",
          "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48", "$PGRMM,WGS 84*06", "no comma",
          "$GPRMB,A,0.66,L,003,004*0B", "$GPGGA"});
    // No RMC, so no row; the line without a comma and the bare "$GPGGA" are taken without harm.
    EXPECT_EQ(records(), 0);
    // The store now holds GSA's PDOP, VDOP and fix type, VTG's speed in knots and PGRMM's datum.
    EXPECT_EQ(tracking->sentenceStore().text("pdop"), "2.5");
    EXPECT_EQ(tracking->sentenceStore().text("vdop"), "2.1");
    EXPECT_EQ(tracking->sentenceStore().text("pfix"), "3");
    EXPECT_EQ(tracking->sentenceStore().text("speed"), "5.5");
    EXPECT_EQ(tracking->sentenceStore().text("datum"), "WGS 84");
}

TEST_F(NmeaIntakeTest, AnotherDatumKeepsGeographicCoordinatesInTheRow) {
    hosts.mapPresent = true;
    tracking->mnuStartRealTime_Click();
    // Under NAD27 CONUS the row's projected columns keep the geographic coordinates, with eight
    // decimals.
    feed({"$PGRMM,NAD27 CONUS*29", kRmc});
    ASSERT_EQ(records(), 1);
    EXPECT_EQ(cell(1, "y_proj"), "48.11730000");
    EXPECT_EQ(cell(1, "x_proj"), "11.51666700");
    EXPECT_EQ(cell(1, "datum"), "NAD27 CONUS");
    // The labels and the map get the projected position.
    EXPECT_EQ(host.projY, "48117.3000000000");
    ASSERT_EQ(hosts.points.size(), 1u);
    EXPECT_DOUBLE_EQ(hosts.points[0].y, 48117.3);
}

TEST_F(NmeaIntakeTest, DroppedPositionKeepsTheStore) {
    tracking->mnuStartRealTime_Click();
    // The options are set after starting, with five seconds as the least gap between logged
    // positions.
    tracking->options().timeCheck = true;
    tracking->options().timeValue = QStringLiteral("5");
    feed({"$GPDBT,1.0,f,0.5,M,0.2,F", kRmc});
    // The clock has not moved, so this RMC falls within five seconds of the first and is dropped,
    // but its DBT depth of 2.5 metres stays in the store.
    feed({"$GPDBT,9.0,f,2.5,M,1.2,F", rmcAt("4807.040", "N", "01131.000", "E")});
    EXPECT_EQ(records(), 1); // one second later: dropped
    advance(10);
    tracking->onSentence(rmcAt("4807.050", "N", "01131.000", "E"));
    ASSERT_EQ(records(), 2);
    // Row 2 takes the depth kept from the dropped position.
    EXPECT_EQ(cell(2, "depth"), "2.50");
}

// A receiver without a fix sends RMC with status V and empty positions:
// nothing is logged at 0,0, and the fields received stay for the next fix.
TEST_F(NmeaIntakeTest, RmcWithoutFixIsNotLogged) {
    tracking->mnuStartRealTime_Click();
    // Two RMCs with status V and one with an empty latitude; none of them is logged, while PGRMZ's
    // altitude is kept.
    feed({"$PGRMZ,93,f,3", "$GPRMC,123519,V,,,,,,,230394,,*7A", "$GPRMC,,V,,,,,,,260810,1.0,E,N*34",
          "$GPRMC,123520,A,,N,01131.000,E,,,230394,,*6E"});
    EXPECT_EQ(records(), 0);
    tracking->onSentence(kRmc);
    ASSERT_EQ(records(), 1);
    // The first PGRMZ's 93 feet, given in metres.
    EXPECT_EQ(cell(1, "alt"), "28.3");
}

TEST_F(NmeaIntakeTest, DesktopPartnerStopMarkerEndsTrackingBeforeLogging) {
    hosts.arcview = true;
    tracking->mnuStartRealTime_Click();
    tracking->onSentence(kRmc);
    EXPECT_EQ(records(), 1);
    // The marker is the temporary shapefile path plus ".done", and the next sentence looks for it.
    QFile marker(host.tempShapefile + ".done");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    advance(1);
    tracking->onSentence(kRmc);
    // After the marker the sentence stops tracking instead of logging: the flag drops, the marker
    // is deleted and the controls get state 7.
    EXPECT_EQ(records(), 1);
    EXPECT_FALSE(host.flag);
    EXPECT_FALSE(QFile::exists(host.tempShapefile + ".done"));
    EXPECT_TRUE(host.calls.contains("controls 7"));
}

TEST_F(NmeaIntakeTest, HostileSentencesRunThroughWithoutHarm) {
    tracking->mnuStartRealTime_Click();
    const QString longLine = "$GPRMC," + QString(10000, QLatin1Char('9'));
    // Short, empty, non-numeric, 10000-character and overflowing fields, and a checksum star with
    // no digits.
    feed({"$GPRMC", "$GPRMC,,,,,,", "$GPRMC,x,A,abc,N,def,E,,,,,", longLine, ",,,,,,,,,,,,,",
          "$GPGSA,A", "$PGRMZ,,,", "$GPRMC,1,A,99999999999999999999,N,1e308,W,1e308,,999999,,*"});
    // What reads as a position is logged; nothing crashes or hangs.
    EXPECT_LE(records(), 3);
}

} // namespace
