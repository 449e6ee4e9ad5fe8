/*
 * Feeds binary PVT records to the tracking session through onPvt and checks the row written, the
 * labels, the host calls and what the desktop partners and the map receive. pvtAt builds a record
 * with fixed altitude, error and velocity values. Each test starts tracking first and moves the
 * fake clock with advance between positions. The cases cover unit conversion and clamping, column
 * order set in Settings, status messages, the stop rule, window closing, partner output,
 * projection failure and the distance tolerance.
 */
#include "core/Settings.h"
#include "gps/GarminRecords.h"
#include "realtime/TrackingFixture.h"

using namespace trekora;
using namespace trekora::test;

namespace {

// Fixed values: epe 10, eph 8.4 and epv 12.2 appear halved in the row as 5.0, 4.2 and 6.1; alt is
// 254 metres.
PvtRecord pvtAt(double lat, double lon) {
    PvtRecord p;
    p.latitude = lat;
    p.longitude = lon;
    p.alt = 254;
    p.epe = 10;
    p.eph = 8.4f;
    p.epv = 12.2f;
    p.fix = 3;
    p.east = 0.12f;
    p.north = -0.05f;
    return p;
}

class PvtIntakeTest : public TrackingTest {};

TEST_F(PvtIntakeTest, RowLabelsAndUnits) {
    struct Case {
        const char* name;
        bool meters;
        float alt;
        float msl;
        float epe;
        const char* altLabel;
        const char* altCell;
        const char* epeCell;
    };
    const Case cases[] = {
        {"metres", true, 254, 0, 10, "254 meters", "254", "5.0"},
        {"feet", false, 100, 0, 10, "328 feet", "328", "16.4"},
        {"mean sea level correction, halves to even", true, 250.25f, 0.25f, 3, "250 meters", "250",
         "1.5"},
        {"no altitude", true, 1e9f, 0, 10, "0 meters", "0", "5.0"},
        // A wild altitude is clamped in the row, not wrapped into a plausible one.
        {"beyond 16 bits", false, 20000, 0, 10, "65617 feet", "32767", "16.4"},
        {"below 16 bits", true, -40000, 0, 10, "-40000 meters", "-32768", "5.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.meters = c.meters;
        tracking->mnuStartRealTime_Click();
        // Built first, so each case overrides only altitude, mean sea level height and epe.
        PvtRecord p = pvtAt(45.12345678, -93.12345678);
        p.alt = c.alt;
        p.msl_hght = c.msl;
        p.epe = c.epe;
        tracking->onPvt(p);
        ASSERT_EQ(records(), 1);
        EXPECT_EQ(host.alt, c.altLabel);
        EXPECT_EQ(cell(1, "alt"), c.altCell);
        EXPECT_EQ(cell(1, "epe"), c.epeCell);
        tracking->mnuStopRealTime_Click();
    }
}

TEST_F(PvtIntakeTest, RowHoldsEveryFieldInOrder) {
    tracking->mnuStartRealTime_Click();
    tracking->onPvt(pvtAt(45.12345678, -93.12345678));
    // The projected columns use the fixture's plane, latitude × 1000 with eight decimals; date and
    // time come from the host's clock record without zero padding; the empty cells are fields PVT
    // does not carry.
    EXPECT_EQ(rowText(1), "RTIMEWPT,rt1,45.12345678,-93.12345678,45123.45678000,-93123.45678000,"
                          "254,5.0,4.2,6.1,,,,,,,,,3,0.12,-0.05,0.00,,7/4/2005,9:05:03,");
    EXPECT_EQ(host.lat, "45.12345678");
    EXPECT_EQ(host.lon, "-93.12345678");
    // The label takes the projected text with the ten decimals the fixture produces.
    EXPECT_EQ(host.projX, "-93123.4567800000");
}

// The user's column order and hidden columns do not move the values.
TEST_F(PvtIntakeTest, ValuesLandInTheirFieldsWhateverTheColumnOrder) {
    QStringList items;
    // Settings entries are "field:visible"; here epe is hidden and the rest are shown.
    for (const QString& field : realtime::RealTimeTracking::rowFields())
        items << field + (field == "epe" ? ":0" : ":1");
    // long moves to the first column and alt to the second, so values written by position would
    // land under the wrong names.
    items.move(items.indexOf("long:1"), 0);
    items.move(items.indexOf("alt:1"), 1);
    Settings::set("fields", "rtimewpt", items.join(','));
    tracking->mnuStartRealTime_Click();
    // Column 1 of the header row is now long.
    ASSERT_EQ(table->grid().text(0, 1), "long");
    tracking->onPvt(pvtAt(45.12345678, -93.12345678));
    EXPECT_EQ(cell(1, "long"), "-93.12345678");
    EXPECT_EQ(cell(1, "alt"), "254");
    EXPECT_EQ(cell(1, "lat"), "45.12345678");
    // A hidden column still receives its value.
    EXPECT_EQ(cell(1, "epe"), "5.0");
}

TEST_F(PvtIntakeTest, StatusLineCountsFromTheSecondRow) {
    tracking->mnuStartRealTime_Click();
    tracking->onPvt(pvtAt(45, -93));
    // The first row reports through the table host, and the status line stays empty until the
    // second.
    EXPECT_EQ(tableHost.message, "Loaded 1 records");
    EXPECT_EQ(host.status, "");
    advance(1);
    tracking->onPvt(pvtAt(45.001, -93));
    EXPECT_EQ(host.status, "Logged 2 real time points");
    EXPECT_EQ(cell(2, "ident"), "rt2");
}

TEST_F(PvtIntakeTest, StopRuleRunsStopAndLogsNothing) {
    struct Case {
        const char* name;
        double lat, lon;
        bool started;
    };
    const Case cases[] = {
        {"0,0 while tracking", 0, 0, true},
        {"a position while not tracking", 45, -93, false},
    };
    // Each case clears calls and status, so "stop stream" and the message come from this case
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        host.status.clear();
        if (c.started)
            tracking->mnuStartRealTime_Click();
        // Stop runs in both cases: at 0,0 during tracking, and for any position when tracking
        // never started.
        tracking->onPvt(pvtAt(c.lat, c.lon));
        EXPECT_EQ(records(), 0);
        EXPECT_FALSE(host.flag);
        EXPECT_EQ(host.status, "Stopped Real Time Logging");
        EXPECT_TRUE(host.calls.contains("stop stream"));
        // The labels still show the position.
        EXPECT_FALSE(host.alt.isEmpty());
    }
}

TEST_F(PvtIntakeTest, StopFromTheMenuClosesTheWindowAndRunsNested) {
    hosts.arcview = true;
    hosts.landview = true;
    hosts.mapPresent = true;
    tracking->mnuStartRealTime_Click();
    tracking->mnuStopRealTime_Click();
    // The window's closing runs STOP once more: the removals go out twice.
    EXPECT_EQ(hosts.sent.count("MAP delete"), 2);
    EXPECT_EQ(hosts.sent.count("LV RTC"), 2);
    EXPECT_EQ(hosts.sent.count("AV av.run(\"GPS.RemoveRealTimeGraphics\",\"\")"), 2);
    // The windowOpen guard in closeWindow keeps the closing to a single run.
    EXPECT_EQ(host.calls.count("window closed"), 1);

    // Closing the window itself stops once.
    hosts.sent.clear();
    tracking->mnuStartRealTime_Click();
    // Closing the window directly runs the closing steps once, so one removal goes out.
    host.closeWindow();
    EXPECT_EQ(hosts.sent.count("MAP delete"), 1);
    EXPECT_FALSE(host.flag);
}

TEST_F(PvtIntakeTest, HostsGetThePointTextAndTheMapTheAzimuth) {
    hosts.arcview = true;
    hosts.landview = true;
    hosts.mapPresent = true;
    tracking->mnuStartRealTime_Click();
    tracking->onPvt(pvtAt(45, -93));
    advance(1);
    tracking->onPvt(pvtAt(45.001, -92.999));
    ASSERT_EQ(hosts.points.size(), 2u);
    // The first point has no earlier one, so its azimuth is 0; equal steps north and east give 45.
    EXPECT_EQ(hosts.points[0].azimuth, 0);
    EXPECT_EQ(hosts.points[1].azimuth, 45);
    // -92.999 × 1000 in the fixture's plane.
    EXPECT_DOUBLE_EQ(hosts.points[1].x, -92999);
    // x and y with eight decimals, then epe 5.0 after halving; the other partner gets the same
    // list.
    EXPECT_TRUE(hosts.sent.contains("LV -92999.00000000,45001.00000000,0.75,5.0,0,True"));
    EXPECT_TRUE(hosts.sent.contains(
        "AV "
        "av.run(\"GPS.ReceiveGarminSentence\",{-92999.00000000,45001.00000000,0.75,5.0,0,True})"));
    EXPECT_TRUE(host.gisEnabled);
    EXPECT_TRUE(host.trackUpEnabled);

    // A position that arrives while the link is busy skips the hosts only.
    host.busy = true;
    advance(1);
    tracking->onPvt(pvtAt(45.002, -92.998));
    // The busy link kept the map from getting the point, but the row was still written.
    EXPECT_EQ(hosts.points.size(), 2u);
    EXPECT_EQ(records(), 3);
}

// A projection that fails is said once per session, and the row, the map
// and the log never get 0,0 for it.
TEST_F(PvtIntakeTest, ProjectionFailureIsReportedOnceAndNeverWritesZero) {
    hosts.mapPresent = true;
    host.failProjection = true;
    tracking->mnuStartRealTime_Click();
    for (int i = 0; i < 3; ++i) {
        advance(1);
        // Each position is a milli-degree further north and a second later, so no tolerance drops
        // it.
        tracking->onPvt(pvtAt(45 + i * 0.001, -93));
    }
    EXPECT_EQ(host.calls.count("projection failed +proj=test"), 1);
    ASSERT_EQ(records(), 3);
    // Empty cells, not zeros.
    EXPECT_EQ(cell(1, "x_proj"), "");
    EXPECT_EQ(cell(1, "y_proj"), "");
    EXPECT_TRUE(hosts.points.empty());

    tracking->mnuStopRealTime_Click();
    tracking->mnuStartRealTime_Click();
    tracking->onPvt(pvtAt(45, -93));
    // Restarting opens a new session, which reports the failure again.
    EXPECT_EQ(host.calls.count("projection failed +proj=test"), 2);
}

TEST_F(PvtIntakeTest, ToleranceDropsPositionsBeforeTheRow) {
    tracking->mnuStartRealTime_Click();
    tracking->options().distanceCheck = true;
    tracking->options().distanceValue = QStringLiteral("5");
    tracking->onPvt(pvtAt(45, -93));
    advance(10);
    // 0.00002° of latitude is about 2.2 metres, under 5, so this position is dropped.
    tracking->onPvt(pvtAt(45.00002, -93)); // about 2 m
    advance(10);
    tracking->onPvt(pvtAt(45.0001, -93)); // about 11 m from the first
    EXPECT_EQ(records(), 2);
    // Row 2 is the third position, about 11 metres from the first.
    EXPECT_EQ(cell(2, "lat"), "45.00010000");
}

} // namespace
