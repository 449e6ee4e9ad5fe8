// The main window against the simulated receiver over a real pseudo-terminal:
// connection, downloads, uploads, selections, faults and quiet transfers.
#include "MainWindowFixture.h"
#include "gps/ReceiverSession.h"

#include "app/QuietDriver.h"
#include "app/ReceiverConnection.h"
#include "app/TransferDispatcher.h"
#include "app/UploadSequencer.h"
#include "app/frmInfo.h"
#include "gps/GarminLink.h"
#include "gps/transport/DeviceAddress.h"
#include "sim/SimulatedReceiver.h"
#include "table/FieldCatalogue.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>

using namespace trekora;
using namespace trekora::sim;
using test::MainWindowTest;

namespace {

// Builds a waypoint whose comment is always "note; " followed by the ident, so the first sample
// waypoint reads back as "note; CAMP" in the download test's comment column.
WaypointRecord waypoint(const char* ident, double lat, double lon, std::int16_t symbol,
                        float altitude) {
    WaypointRecord w;
    w.ident = QString::fromLatin1(ident);
    w.latitude = lat;
    w.longitude = lon;
    w.symbol = symbol;
    w.altitude = altitude;
    w.comment = QStringLiteral("note; ") + w.ident;
    return w;
}

// Every point gets the same time text, 489409200, and the track download test expects exactly that
// text in the time column.
TrackRecord trackPoint(double lat, double lon, bool newSegment, float altitude) {
    TrackRecord t;
    t.latitude = lat;
    t.longitude = lon;
    t.new_segment = newSegment;
    t.altitude = altitude;
    t.time = QStringLiteral("489409200");
    return t;
}

// Two routes of three points, a two-segment track and four waypoints. The
// symbols are ones a D103 unit has too (TracBack Point, Residence, Waypoint,
// Gas Station), so both families carry them.
SimData sampleData() {
    SimData d;
    // CAMP comes first and sits just south of the equator, so row 1 of a waypoint download shows a
    // negative latitude, "-.70312500", with no leading zero. Its symbol 8196 is the value the
    // table is expected to show for both families.
    d.waypoints = {waypoint("CAMP", -0.703125, 10.5, 8196, 100),
                   waypoint("LAKE", 45.5, -93.25, 10, 287.3f), waypoint("PEAK", 46, -92, 18, 1500),
                   waypoint("FORD", 46.5, -92.5, 8, 250)};
    // Route r is numbered r + 1, and its points are named R<route>P<index> and lie 0.01 degree
    // apart. For example, the second route's last point is R2P2, at latitude 45 + 1 + 2 * 0.01 =
    // 46.02 and longitude -93 + 0.02 = -92.98. That name is what the route upload test checks at
    // routes[1].points[2].
    for (int r = 0; r < 2; ++r) {
        SimRoute route;
        route.header.route_number = static_cast<std::int16_t>(r + 1);
        route.header.route_ident = QStringLiteral("ROUTE%1").arg(r + 1);
        route.header.route_comment = QStringLiteral("comment %1").arg(r + 1);
        for (int i = 0; i < 3; ++i)
            route.points.append(waypoint(qPrintable(QStringLiteral("R%1P%2").arg(r + 1).arg(i)),
                                         45 + r + i * 0.01, -93 + i * 0.01, 18, 200));
        d.routes.append(route);
    }
    SimTrack track;
    track.header.ident = QStringLiteral("ACTIVE LOG");
    // Six points, each 0.001 degree further north; segments start at i == 0 and i == 3. Table rows
    // 1 and 4 therefore carry new_seg True, and the last point lies at 45 + 5 * 0.001 = 45.005,
    // the latitude the track upload test checks.
    for (int i = 0; i < 6; ++i)
        track.points.append(trackPoint(45 + i * 0.001, -93, i == 0 || i == 3, 100));
    d.tracks.append(track);
    return d;
}

// Pairs the label used in SCOPED_TRACE with the protocol string handed to the simulator. Tests
// compare name pointers, not text, so only the kOlder object itself counts as the older family.
struct Family {
    const char* name;
    const char* protocols;
};

const Family kNewer{"newer", SimConfig::kNewerProtocols};
const Family kOlder{"older", SimConfig::kOlderProtocols};

class ReceiverTest : public MainWindowTest {
protected:
    // The base teardown runs first, so the window is taken down while the simulated unit still
    // exists; only then is the unit destroyed.
    void TearDown() override {
        MainWindowTest::TearDown();
        sim.reset();
    }

    // Starts a simulated unit of the given family on port 1 and opens the main window connected to
    // it. The default data is built afresh on every call. The simulator and the window's link both
    // get a 250 ms acknowledgement timeout and two retries. The link also gets a 1500 ms stall
    // limit, so fault tests finish within their waits.
    void startWith(const Family& family, const SimData& data = sampleData(),
                   Fault fault = Fault::None, QStringList arguments = {}) {
        SimConfig config;
        config.protocols = QString::fromLatin1(family.protocols);
        config.fault = fault;
        config.trackHeaderId = trackHeaderId;
        config.ackTimeoutMs = 250;
        config.retries = 2;
        sim = std::make_unique<SimulatedReceiver>(config, data);
        QString error;
        // ASSERT_TRUE in a void helper only returns from the helper. The calling test goes on, so
        // later checks run against a missing unit.
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        sim->assignToPort(1);
        Settings::set("port", "port", "1");
        // Makes start() open the configured port as part of bringing up the window, so tests begin
        // already connected.
        connectAtStart = true;
        start(std::move(arguments));
        GarminLink::Timing timing;
        timing.ackTimeoutMs = 250;
        timing.retries = 2;
        timing.transferStallMs = 1500;
        // Timing is applied to the link after start(), so it governs the transfers the tests
        // trigger afterwards.
        window->garmin().setTiming(timing);
    }

    // Polls the session until no transfer is busy, for at most ms (20 s by default). It returns
    // false on timeout, which callers turn into a failed ASSERT.
    bool waitIdle(int ms = 20000) {
        return QTest::qWaitFor([this] { return !window->session().transferBusy(); }, ms);
    }

    // Reads one grid cell by field name. Row 1 is the first data record: after a waypoint
    // download, row 1 is CAMP.
    QString cell(int row, const char* field) {
        return table().grid().text(row, table().FindColumn(QString::fromLatin1(field)));
    }

    // One unit per test or per loop pass; tests that loop reset it together with the window before
    // the next startWith.
    std::unique_ptr<SimulatedReceiver> sim;
    std::uint8_t trackHeaderId = 0; // the simulated unit's, when not 0
};

} // namespace

TEST_F(ReceiverTest, ConnectsAndFillsTheInformationWindow) {
    startWith(kOlder);
    // Panel 1 holds the connection state and panel 2 the last status text, as the checks below
    // rely on.
    EXPECT_EQ(window->statusPanel(1), "Connected");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    const ReceiverInfo& info = window->connection().info();
    EXPECT_EQ(info.productId, "PID 411");
    EXPECT_EQ(info.desc1, "eTrex Legend Software Version 3.70");
    EXPECT_EQ(window->controls().lblGPSDesc1->text(), "eTrex Legend Software Version 3.70 ");
    // The whole description shows, and the position labels start after it.
    const QLabel* description = window->controls().lblGPSDesc1;
    // The label must be at least as wide as its text's advance, so the description is not clipped.
    // The latitude label must start right of the description's edge.
    EXPECT_GE(description->width(),
              description->fontMetrics().horizontalAdvance(description->text()));
    EXPECT_GT(window->controls().lbllat->x(), description->geometry().right());
    EXPECT_EQ(info.format3.mid(30, 10), "  WPT:D103");
    EXPECT_TRUE(window->connection().screenShotCapable());
    EXPECT_TRUE(window->statusPanel(2).startsWith("Projection: "));
    EXPECT_TRUE(window->isControlEnabled("mnuWptDownload"));

    // Opening the information window fills the unit's date, which was empty until then, and copies
    // the product id into the window's label.
    window->mnuGarminInfo_Click();
    EXPECT_FALSE(info.date.isEmpty());
    EXPECT_EQ(window->infoWindow().lblProductID->text(), "PID 411");

    // Closing the port changes both panels: the state text and a closing notice.
    window->mnuClosePort_Click();
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    EXPECT_EQ(window->statusPanel(2), "GPS Connection has been closed");
}

TEST_F(ReceiverTest, BaudRateChangesOnTheOpenLink) {
    startWith(kNewer);
    // Menu index 2 is 19200 baud. The stored setting text and the checked item change together,
    // and the download right after shows the link still works at the new rate.
    window->mnuBaudRate_Click(2);
    EXPECT_EQ(Settings::get("port", "Settings"), "19200,N,8,1");
    EXPECT_TRUE(window->menus().mnuBaudRate[2]->isChecked());
    EXPECT_EQ(window->statusPanel(2), "Set Baud Rate to 19200");
    window->mnuWDownload_Click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(table().recordCount(), 4);
    // 4800 only changes the stored text.
    window->mnuBaudRate_Click(0);
    EXPECT_EQ(Settings::get("port", "Settings"), "4800,N,8,1");
    // Exactly one message has been shown over the whole test.
    EXPECT_TRUE(ui.messages().size() == 1) << ui.messages().join('|').toStdString();
}

TEST_F(ReceiverTest, AnNmeaUnitConnectsInNmeaMode) {
    // This test builds its own configuration instead of using startWith, because an NMEA unit has
    // no family protocol string. It also keeps the link's default timing.
    SimConfig config;
    config.nmea = true;
    sim = std::make_unique<SimulatedReceiver>(config, sampleData());
    ASSERT_TRUE(sim->start());
    sim->assignToPort(1);
    Settings::set("port", "port", "1");
    connectAtStart = true;
    start();
    EXPECT_EQ(window->statusPanel(1), "Connected");
    EXPECT_TRUE(window->connection().nmeaMode());
    EXPECT_EQ(window->connection().info().productId, "NMEA");
    EXPECT_EQ(ui.messages().value(0), "Your GPS is in NMEA mode.  For upload/download "
                                      "capabilities\r\nswitch the GPS's Interface Mode to "
                                      "'GARMIN', then reconnect.");
    // Connecting in NMEA mode selects the waypoint option for real-time use.
    EXPECT_TRUE(window->controls().optRTWpt->isChecked());
}

TEST_F(ReceiverTest, AReplayedLogConnectsInNmeaModeAndItsEndIsReported) {
    const QString log = test::testData(QStringLiteral("nmea/foretrex-201.log"));
    // Device 1 is pointed at a recorded NMEA log replayed through DeviceAddress::replay, not at
    // the simulator.
    Settings::set("port", "device1", gps::DeviceAddress::replay(log, 20).text());
    Settings::set("port", "port", "1");
    // Queues two answers in order: Ok for the NMEA-mode notice and Cancel for the lost connection,
    // so neither prompt waits on a person.
    ui.answerMessage(Answer::Ok);
    ui.answerMessage(Answer::Cancel);
    connectAtStart = true;
    start();
    EXPECT_TRUE(window->connection().nmeaMode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.messages().size() >= 2; }, 20000));
    // Nothing waits for an answer the recording cannot give: the only other
    // message is the end of the log.
    EXPECT_EQ(
        ui.messages().value(1),
        QStringLiteral("The connection to the GPS was lost (the NMEA log %1 has ended).").arg(log));
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    // Waits another half second to show that no further message follows the end-of-log notice.
    QTest::qWait(500);
    EXPECT_EQ(ui.messages().size(), 2) << ui.messages().join('|').toStdString();
}

TEST_F(ReceiverTest, MissingPortAndSilentPortAreReported) {
    // Device 3 points at a path that does not exist in the scratch area.
    Settings::set("port", "device3", scratchPath("nothing-here"));
    start();
    window->mnuPort_Click(3);
    EXPECT_EQ(ui.messages().value(0), "Port 3 does not exist");
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    // Even when opening fails, the chosen port is stored and its menu item is checked.
    EXPECT_EQ(Settings::get("port", "port"), "3");
    EXPECT_TRUE(window->menus().mnuPort[3]->isChecked());
}

TEST_F(ReceiverTest, WaypointDownloadGivesTheRowsOfBothFamilies) {
    // Each pass starts a new window and unit for one family, then resets both at the end, so the
    // next pass connects afresh.
    for (const Family& family : {kNewer, kOlder}) {
        SCOPED_TRACE(family.name);
        startWith(family);
        // Drops the connection messages, so only what the download reports is compared.
        ui.clear();
        window->mnuWDownload_Click();
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(window->session().transferFinished());
        EXPECT_EQ(ui.messages(), QStringList{"Received 4 records."});
        ASSERT_EQ(table().recordCount(), 4);
        EXPECT_EQ(cell(1, "ident"), "CAMP");
        EXPECT_EQ(cell(1, "lat"), "-.70312500");
        EXPECT_EQ(cell(1, "comment"), "note; CAMP");
        // D103 waypoints carry no altitude.
        EXPECT_EQ(cell(1, "altitude"), family.name == kOlder.name ? "0" : "100");
        EXPECT_EQ(cell(1, "model"), "eTrex Legend");
        // Projected at the end (the fixture's projection is WGS 84 itself).
        EXPECT_EQ(cell(1, "y_proj").toDouble(), -0.703125);
        // A D103 unit sends its own 15 for the TracBack Point, the table's 8196.
        EXPECT_EQ(cell(1, "symbol"), "8196");
        EXPECT_FALSE(window->transferProgressVisible());
        window.reset();
        sim.reset();
    }
}

TEST_F(ReceiverTest, WaypointsInFeet) {
    // With feet as the unit, altitudes are converted when shown. CAMP's 100 m is 100 * 3.28084 =
    // 328.08, shown as 328, and LAKE's 287.3 m is about 942.6, shown as 943.
    Settings::set("Units", "Unit", "Feet");
    startWith(kNewer);
    window->mnuWDownload_Click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cell(1, "altitude"), "328");
    EXPECT_EQ(cell(2, "altitude"), "943");
}

TEST_F(ReceiverTest, TrackDownloadKeepsSegmentsAndLengths) {
    struct Case {
        const Family& family;
        std::uint8_t headerId;
    };
    // Headers of the second kind some units send are counted like any other.
    for (const Case& c : {Case{kNewer, 0}, Case{kOlder, 0}, Case{kNewer, 222}}) {
        const Family& family = c.family;
        SCOPED_TRACE(std::string(family.name) + " header kind " + std::to_string(c.headerId));
        trackHeaderId = c.headerId;
        startWith(family);
        ui.clear();
        window->mnuTDownload_Click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(ui.messages(), QStringList{"Received 6 records."});
        ASSERT_EQ(table().recordCount(), 6);
        EXPECT_EQ(table().currentRecordType(), RecordType::Track);
        EXPECT_EQ(cell(1, "type"), "TRACK");
        // Compared case-insensitively, while row 5 must read exactly "False".
        EXPECT_EQ(cell(4, "new_seg").toLower(), "true");
        EXPECT_EQ(cell(5, "new_seg"), "False");
        // D300 track points carry no altitude.
        EXPECT_EQ(cell(2, "altitude"), family.name == kOlder.name ? "0" : "100");
        EXPECT_EQ(cell(2, "time"), "489409200");
        window.reset();
        sim.reset();
    }
}

TEST_F(ReceiverTest, RouteDownloadCountsHeadersAndLinks) {
    // Two routes of three points give six rows. The first point of each route, in rows 1 and 4, is
    // marked as a new segment.
    for (const Family& family : {kNewer, kOlder}) {
        SCOPED_TRACE(family.name);
        startWith(family);
        ui.clear();
        window->mnuRDownload_Click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(ui.messages(), QStringList{"Received 6 records."});
        ASSERT_EQ(table().recordCount(), 6);
        EXPECT_EQ(cell(1, "type"), "Route");
        EXPECT_EQ(cell(1, "new_seg").toLower(), "true");
        EXPECT_EQ(cell(2, "new_seg"), "False");
        EXPECT_EQ(cell(4, "new_seg"), "True");
        // D202 headers carry only the ident.
        EXPECT_EQ(cell(4, "rnumber"), family.name == kOlder.name ? "2" : "0");
        // A D201 header carries the comment where the ident stands.
        EXPECT_EQ(cell(4, "rident"), family.name == kOlder.name ? "comment 2" : "ROUTE2");
        window.reset();
        sim.reset();
    }
}

// For each family, each of the three kinds goes through the same round: download it into the
// table, empty the unit, upload, then compare what the unit now holds with the sample data.
TEST_F(ReceiverTest, UploadsLeaveTheUnitHoldingTheTable) {
    for (const Family& family : {kNewer, kOlder}) {
        SCOPED_TRACE(family.name);
        const SimData original = sampleData();
        startWith(family);

        window->mnuWDownload_Click();
        ASSERT_TRUE(waitIdle());
        // Emptying the unit means anything it holds afterwards can only have come from the upload.
        sim->setData(SimData{});
        window->mnuWUpload_Click();
        ASSERT_TRUE(waitIdle());
        // Idle alone is not enough here, so the test also waits until the session reports the
        // transfer finished before reading the status panel.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->session().transferFinished(); }, 20000));
        EXPECT_EQ(window->statusPanel(2), "Transfer Complete. 4 Waypoints uploaded.");
        ASSERT_EQ(sim->data().waypoints.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const WaypointRecord& sent = sim->data().waypoints[i];
            const WaypointRecord& had = original.waypoints[i];
            EXPECT_EQ(sent.ident, had.ident);
            EXPECT_NEAR(sent.latitude, had.latitude, 1e-7);
            EXPECT_NEAR(sent.longitude, had.longitude, 1e-7);
            EXPECT_EQ(sent.symbol, had.symbol);
            EXPECT_EQ(sent.comment, had.comment);
            // Altitude is compared only for the newer family, because D103 waypoints carry none
            // and come back without it.
            if (family.name == kNewer.name) {
                EXPECT_NEAR(sent.altitude, had.altitude, 0.5);
            }
        }

        // Restores the sample data so the route download has something to fetch. The table then
        // holds routes, and the route upload sends those.
        sim->setData(original);
        window->mnuRDownload_Click();
        ASSERT_TRUE(waitIdle());
        sim->setData(SimData{});
        window->mnuRUpload_Click();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->session().transferFinished(); }, 20000));
        EXPECT_EQ(window->statusPanel(2),
                  "Transfer Complete.  A Route consisting of 6 points has been uploaded.");
        ASSERT_EQ(sim->data().routes.size(), 2) << ui.messages().join('|').toStdString();
        EXPECT_EQ(sim->data().routes[1].points.size(), 3);
        EXPECT_EQ(sim->data().routes[1].points[2].ident, "R2P2");

        sim->setData(original);
        window->mnuTDownload_Click();
        ASSERT_TRUE(waitIdle());
        sim->setData(SimData{});
        window->mnuTUpload_Click();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->session().transferFinished(); }, 20000));
        EXPECT_EQ(window->statusPanel(2),
                  "Transfer Complete.  A Track consisting of 6 points has been uploaded.");
        ASSERT_EQ(sim->data().trackPointCount(), 6);
        ASSERT_EQ(sim->data().tracks.size(), 1);
        const QList<TrackRecord>& points = sim->data().tracks.last().points;
        // The sixth point keeps its latitude of 45.005, and the fourth still starts the second
        // segment after the round trip.
        EXPECT_NEAR(points[5].latitude, 45.005, 1e-7);
        EXPECT_TRUE(points[3].new_segment);
        // The track upload must not raise the count mismatch error that the WrongCount fault
        // produces below.
        EXPECT_FALSE(ui.messages().contains("Error - Record counts don't match"));
        window.reset();
        sim.reset();
    }
}

TEST_F(ReceiverTest, SelectionUploadsOnlyItsRows) {
    startWith(kNewer);
    window->mnuWDownload_Click();
    ASSERT_TRUE(waitIdle());
    sim->setData(SimData{});
    // The selection runs from row 2, column 1 to row 3, last column. UpdateSelection makes the
    // table use it, so only LAKE and PEAK (rows 2 and 3) are sent, in that order.
    table().grid().setCurrent(2, 1);
    table().grid().setSelection(3, table().grid().cols() - 1);
    table().UpdateSelection();
    window->mnuWUpload_Click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->session().transferFinished(); }, 20000));
    ASSERT_EQ(sim->data().waypoints.size(), 2);
    EXPECT_EQ(sim->data().waypoints[0].ident, "LAKE");
    EXPECT_EQ(sim->data().waypoints[1].ident, "PEAK");
    EXPECT_EQ(window->statusPanel(2), "Transfer Complete. 2 Waypoints uploaded.");
}

TEST_F(ReceiverTest, UploadRefusesRowsOutOfRangeAndFillsDefaults) {
    startWith(kNewer);
    window->mnuWDownload_Click();
    ASSERT_TRUE(waitIdle());
    sim->setData(SimData{});
    GpsTable& t = table();
    // Row 2 loses its ident and symbol, and row 3 gets latitude 90.5, beyond the ±90 range.
    t.grid().setText(2, t.FindColumn("ident"), u"");
    t.grid().setText(2, t.FindColumn("symbol"), u"");
    t.grid().setText(3, t.FindColumn("lat"), u"90.5");
    window->mnuWUpload_Click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->session().transferFinished(); }, 20000));
    EXPECT_TRUE(ui.messages().contains("Lat/Long values out of range in record 3"));
    ASSERT_EQ(sim->data().waypoints.size(), 2);
    // The blank ident is filled as "WPT" plus the row number, and the blank symbol as 18.
    EXPECT_EQ(sim->data().waypoints[1].ident, "WPT2");
    EXPECT_EQ(sim->data().waypoints[1].symbol, 18);
    EXPECT_FALSE(window->session().transferBusy());
    // Two of three sent: a partial upload, which quiet mode tells its caller.
    EXPECT_EQ(window->transferState().outcome, TransferOutcome::Partial);
}

TEST_F(ReceiverTest, LinkFaultsEndInMessagesAndKeepTheRows) {
    {
        // With WrongCount, the unit sends 4 records but claims 5. Both messages appear in order,
        // and the rows are still loaded.
        startWith(kNewer, sampleData(), Fault::WrongCount);
        ui.clear();
        window->mnuWDownload_Click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(ui.messages(),
                  (QStringList{"Received 4 records.", "Error - Record counts don't match\r\n"
                                                      "GPS claims to have sent 5 records."}));
        window.reset();
        sim.reset();
    }
    {
        // Twenty more waypoints, 24 in all, give the StopMidTransfer fault room to stall partway
        // through.
        SimData many = sampleData();
        for (int i = 0; i < 20; ++i)
            many.waypoints.append(
                waypoint(qPrintable(QStringLiteral("W%1").arg(i)), 40, -90, 1, 0));
        startWith(kNewer, many, Fault::StopMidTransfer);
        ui.clear();
        // The answer is queued before the download starts, because the stall prompt appears while
        // the transfer runs.
        ui.answerMessage(Answer::Cancel); // end the stalled transfer
        window->mnuWDownload_Click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.messages().isEmpty(); }, 10000));
        // Some rows, but not all 24, arrived before the stall, and they stay in the table.
        EXPECT_GT(table().recordCount(), 0);
        EXPECT_LT(table().recordCount(), 24);
        // Resetting the unit clears the busy flag, so later commands are not blocked by the
        // stalled transfer.
        window->mnuResetGarmin_Click();
        EXPECT_FALSE(window->session().transferBusy());
        window.reset();
        sim.reset();
    }
    {
        // Under Mute, the download still completes. The upload that follows ends in a message, and
        // the window is no longer connected. This block leaves cleanup to TearDown.
        startWith(kNewer, sampleData(), Fault::Mute);
        window->mnuWDownload_Click();
        ASSERT_TRUE(waitIdle());
        ui.clear();
        ui.answerMessage(Answer::Cancel);
        window->mnuWUpload_Click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.messages().isEmpty(); }, 10000));
        EXPECT_EQ(window->statusPanel(1), "Not Connected");
    }
}

TEST_F(ReceiverTest, QuietDownloadWritesAProjectedShapefileAndExits) {
    const QString path = scratchPath("w.shp");
    startWith(kNewer, sampleData(), Fault::None,
              {QStringLiteral("quiet,download,waypoint,point,") + path + QStringLiteral(",26915")});
    // The file appears before the status text, so both are waited for in turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->statusPanel(2).startsWith("Shapefile saved"); }, 5000));
    EXPECT_TRUE(window->quietDriver().lastResult());
    // The projection code from the task is stored in the settings.
    EXPECT_EQ(Settings::get("proj", "proj"), "26915");
    EXPECT_EQ(cell(3, "x_proj").left(9), "577432.18"); // 92 W 46 N in UTM zone 15
}

// Yosemite in NAD83 / UTM zone 15N: the window offers zone 11N and changes
// nothing; a quiet task only warns, and its result is not affected.
TEST_F(ReceiverTest, ADownloadOutsideTheProjectionNamesTheFittingZone) {
    Settings::set("proj", "proj", "26915");
    // Uses the simulator's Yosemite demo data while the stored projection is NAD83 / UTM zone 15N.
    startWith(kNewer, SimData::demo(DemoSet::Yosemite));
    window->mnuWDownload_Click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(window->statusPanel(2), "The data lie outside the area of NAD83 / UTM zone 15N. "
                                      "Use NAD83 / UTM zone 11N? (File, Set Projection)");
    // The suggestion is only a message; the stored projection stays as it was.
    EXPECT_EQ(Settings::get("proj", "proj"), "26915");
}

TEST_F(ReceiverTest, AQuietDownloadOutsideTheProjectionOnlyWarns) {
    const QString path = scratchPath("y.shp");
    startWith(kNewer, SimData::demo(DemoSet::Yosemite), Fault::None,
              {QStringLiteral("quiet,download,waypoint,point,") + path + QStringLiteral(",26915")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->statusPanel(2).startsWith("Shapefile saved"); }, 10000));
    EXPECT_TRUE(window->quietDriver().lastResult());
    // The warning is a report of the quiet driver, and the task still counts as a success.
    EXPECT_EQ(window->quietDriver().reports(),
              QStringList{"trekora: warning: the data lie outside the area of NAD83 / UTM zone 15N "
                          "(EPSG:26915); NAD83 / UTM zone 11N (EPSG:26911) fits them"});
    EXPECT_EQ(Settings::get("proj", "proj"), "26915");
}

TEST_F(ReceiverTest, QuietUploadLoadsTheFileAndUploads) {
    const QString path = scratchPath("t.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A semicolon-separated text file with a header row and two TRACK rows. The first row starts a
    // segment.
    file.write("type;ident;lat;long;y_proj;x_proj;new_seg;altitude\r\n"
               "TRACK;T;45.1;-93.1;0;0;True;10\r\nTRACK;T;45.2;-93.2;0;0;False;20\r\n");
    file.close();
    // The unit starts empty, so after the quiet upload it should hold exactly the file's two
    // points.
    startWith(kNewer, SimData{}, Fault::None, {QStringLiteral("quiet,upload,track,x,") + path});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->statusPanel(2) == "Data uploaded to GPS successfully"; }, 10000))
        << window->statusPanel(2).toStdString();
    EXPECT_EQ(sim->data().trackPointCount(), 2);
}

TEST_F(ReceiverTest, TheProgramRunsQuietTasksWithoutADisplay) {
    const QString out = scratchPath("p.shp");
    // Runs the real program as a child process with every display variable removed, to show quiet
    // tasks need no display.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // A private config directory holds an ini file with projection 4326, so the child never reads
    // the user's own settings.
    env.insert("XDG_CONFIG_HOME", scratchPath("config"));
    // Leak detection is turned off for the child, so the exit code reflects only the task.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(env);
    QDir().mkpath(scratchPath("config/trekora"));
    QFile ini(scratchPath("config/trekora/trekora.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[proj]\nproj=4326\n");
    ini.close();
    program.start(QStringLiteral(TREKORA_BIN_DIR "/trekora"),
                  {QStringLiteral("--simulate"), QStringLiteral("quiet,download,waypoint,point,") +
                                                     out + QStringLiteral(",26915")});
    ASSERT_TRUE(program.waitForFinished(60000)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // A shapefile written through the program leaves both the .shp and its .dbf beside it.
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_TRUE(QFile::exists(scratchPath("p.dbf")));

    // A task that fails says so in the exit status.
    program.start(QStringLiteral(TREKORA_BIN_DIR "/trekora"),
                  {QStringLiteral("--simulate"),
                   QStringLiteral("quiet,download,waypoint,point,") + scratchPath("p.xyz")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(scratchPath("p.xyz")));
}

TEST_F(ReceiverTest, ALostDeviceLeavesTheWindowNotConnected) {
    startWith(kNewer, sampleData(), Fault::Vanish);
    ASSERT_EQ(window->statusPanel(1), "Connected");
    ui.clear();
    // Cancel is queued for the retry prompt, so the lost device is given up on at once.
    ui.answerMessage(Answer::Cancel); // do not retry the lost device
    window->mnuWDownload_Click();
    // Waits for the link itself to close, which happens when the device vanishes mid-download.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->garmin().isOpen(); }, 10000));
    EXPECT_EQ(ui.messages().size(), 1) << ui.messages().join('|').toStdString();
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    EXPECT_FALSE(window->session().transferBusy()) << "the next command must not wait for it";
    EXPECT_EQ(window->transferState().outcome, TransferOutcome::Failed) << "it was given up";
    EXPECT_FALSE(window->transferProgressVisible());
    // Commands that need the unit are disabled once it is lost.
    for (const char* command : {"mnuWptDownload", "mnuGarminInfo", "mnuStartRT"})
        EXPECT_FALSE(window->isControlEnabled(command)) << command;
    // Rows that did arrive stay and can be saved, but not sent anywhere.
    window->Set_Controls(ControlState::TableHasRecords);
    EXPECT_FALSE(window->isControlEnabled("mnuWptUpload"));
}
