/*
 * Runs the main window against a separate simulator process that plays the partner programs over a
 * private D-Bus session bus. SetUpTestSuite starts one dbus-daemon for the whole suite and puts
 * the runtime folder and the bus address into the environment. Each test then starts the simulator
 * with the roles it needs, drives menus or the bridges, and collects the simulator's standard
 * output line by line into `lines`. Assertions compare those lines, the table's records, window
 * state, and files summarised by ogrinfo.
 */
#include "app/DesktopHosts.h"
#include "app/MainWindowFixture.h"
#include "app/QuietDriver.h"
#include "gps/GarminLink.h"
#include "hosts/ArcViewTexts.h"
#include "sim/SimulatedReceiver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program and trekora-hostsim hold their conversations on a session bus
// of their own, started for these tests.
namespace trekora::test {
namespace {

class BusConversationTest : public MainWindowTest {
protected:
    // Runs once before the first test. The runtime folder and bus address are put in the
    // environment, so the simulator and tool processes started later inherit them.
    static void SetUpTestSuite() {
        runtimeDir = new QTemporaryDir;
        // The exchange folder is made under it; nothing of the user's is touched.
        qputenv("XDG_RUNTIME_DIR", runtimeDir->path().toLocal8Bit());
        daemon = new QProcess;
        daemon->start(QStringLiteral("dbus-daemon"),
                      {"--session", "--nofork", "--nopidfile", "--print-address"});
        // If the daemon does not start, or prints nothing within 10 s, the bus address stays unset
        // and SetUp fails each test on the daemon's state.
        if (!daemon->waitForStarted(10000) || !daemon->waitForReadyRead(10000))
            return;
        // With --print-address the daemon writes its address as its first line of output;
        // trimmed() drops the newline.
        const QByteArray address = daemon->readLine().trimmed();
        // Before anything in this process has asked for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    // Stops the shared daemon after the last test and frees both statics. QTemporaryDir removes
    // the runtime folder when it is deleted.
    static void TearDownTestSuite() {
        daemon->terminate();
        daemon->waitForFinished(5000);
        delete daemon;
        delete runtimeDir;
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        TREKORA_REQUIRE_TOOL(dbusDaemon, "dbus-daemon");
        ASSERT_EQ(daemon->state(), QProcess::Running) << "the private bus did not start";
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // The simulator is stopped only if it is still alive. The wait of up to 5 s lets it exit
        // before the fixture and its QProcess are destroyed.
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished(5000);
        }
    }

    // Starts the simulator with role flags such as {"--landview"} and blocks until it prints its
    // ready line. On timeout, everything gathered so far is printed with the failure.
    void startSim(const QStringList& roles) {
        sim.start(QStringLiteral(TREKORA_BIN_DIR "/trekora-hostsim"), roles);
        ASSERT_TRUE(sim.waitForStarted(10000));
        ASSERT_TRUE(waitForLine("hostsim: ready")) << lines.join('\n').toStdString();
    }
    // Collects what the simulator printed.
    void readSim() {
        // canReadLine() only reports complete lines, so each line read ends in a newline and
        // chopped(1) removes exactly that character. A partial line stays buffered for the next
        // call.
        while (sim.canReadLine())
            lines << QString::fromLocal8Bit(sim.readLine()).chopped(1);
    }
    // QTest::qWaitFor keeps the event loop running, so the program can answer the simulator during
    // the wait. Matching is on whole lines, and a line collected earlier in the test also counts.
    bool waitForLine(const QString& line, int timeoutMs = 15000) {
        return QTest::qWaitFor(
            [&] {
                readSim();
                return lines.contains(line);
            },
            timeoutMs);
    }
    // The lines received after `first`, up to and including `last`.
    QStringList conversation(const QString& first, const QString& last) {
        // Uses the first occurrence of each line. Example: for lines {ready, A, B, C} with first A
        // and last C, from is 1 and to is 3, so mid(1, 3) gives {A, B, C}; `first` itself is
        // included. The result is empty if either line is missing or `last` comes before `first`.
        const qsizetype from = lines.indexOf(first);
        const qsizetype to = lines.indexOf(last);
        return from < 0 || to < from ? QStringList() : lines.mid(from, to - from + 1);
    }
    // Writes one command per line to the simulator's standard input.
    // CommandsFromLandviewAndScripts then waits for the landview lines that follow.
    void tellProgram(const QString& command) { sim.write(command.toLocal8Bit() + '\n'); }
    hosts::DesktopBridges& bridges() { return window->desktopHosts().bridges(); }
    QString exchange() const { return window->desktopHosts().exchangeFolder(); }
    // Runs ogrinfo with -al -so, a summary of every layer, and returns its standard output. Tests
    // search that output for lines such as "Feature Count: 3".
    static QString ogrSummary(const QString& path) {
        QProcess gdal;
        gdal.start(QStringLiteral("ogrinfo"), {"-al", "-so", path});
        gdal.waitForFinished(30000);
        return QString::fromUtf8(gdal.readAllStandardOutput());
    }

    // Shared by all tests of the suite: created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static inline QTemporaryDir* runtimeDir = nullptr;
    static inline QProcess* daemon = nullptr;
    // One simulator per test. `lines` holds every complete line it printed, starting with its
    // ready line.
    QProcess sim;
    QStringList lines;
};

// The window starts before the simulator, so at first only the program's own service is on the
// bus. After the simulator joins, RefreshApplications makes the window look again before title and
// menus are checked.
TEST_F(BusConversationTest, PresenceDecidesMenusAndTitle) {
    start();
    const QString folder = exchange();
    // The exchange folder is made inside the private runtime folder, with permissions for the
    // owner only.
    EXPECT_EQ(folder, runtimeDir->path() + "/trekora");
    EXPECT_EQ(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadUser |
                                                   QFile::WriteUser | QFile::ExeUser);
    // The program's own service is on the bus; it is not taken for ArcExplorer.
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin ");
    EXPECT_FALSE(window->menus().mnuAESave->menuAction()->isVisible());

    startSim({"--arcview", "--landview", "--arcexplorer"});
    window->RefreshApplications();
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin / Arcview / Landview / ArcExplorer ");
    for (QMenu* menu :
         {window->menus().mnuAVLoad, window->menus().mnuAVSave, window->menus().mnuLVLoad,
          window->menus().mnuLVSave, window->menus().mnuAESave})
        EXPECT_TRUE(menu->menuAction()->isVisible()) << menu->objectName().toStdString();
    // No role was given for it, so mnuArcMapLoad stays hidden.
    EXPECT_FALSE(window->menus().mnuArcMapLoad->menuAction()->isVisible());
}

TEST_F(BusConversationTest, ArcViewGetThenSend) {
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    // Here the simulator starts first, so its roles are already on the bus when the window starts.
    startSim({"--arcview", "--arcexplorer"});
    start();
    window->menus().mnuAVTheme->trigger();
    // The three records come from the arcview role. The .done file beside the temporary shapefile
    // must not remain afterwards.
    ASSERT_EQ(table().recordCount(), 3);
    EXPECT_EQ(table().grid().text(1, table().FindColumn("ident")), "AV1");
    EXPECT_FALSE(QFileInfo::exists(window->temporaryShapefile() + ".done"));

    window->menus().mnuGraphic->trigger();
    const QString graphic = exchange() + "/garmintemp.shp";
    // The exact script call is matched: the shapefile path in the exchange folder and the
    // "graphic" argument.
    ASSERT_TRUE(waitForLine(QStringLiteral("arcview: av.run(\"GPS.ReceiveGarminFile\",{\"") +
                            graphic + "\",\"graphic\"})"))
        << lines.join('\n').toStdString();
    EXPECT_EQ(window->statusPanel(2), "Sent information to ArcView");
    EXPECT_TRUE(ogrSummary(graphic).contains("Feature Count: 3"));

    // ArcExplorer is handed a shapefile the user names.
    const QString named = scratchPath("for-explorer.shp");
    ui.answerFile(named);
    window->menus().mnuShapefileAE->trigger();
    // The addLayer call arrives as the chosen path followed by flag 0.
    ASSERT_TRUE(waitForLine(QStringLiteral("arcexplorer: %1,0").arg(named)));
    EXPECT_TRUE(ogrSummary(named).contains("Geometry: Point"));
}

TEST_F(BusConversationTest, ArcViewErrorFlagEndsTheWaitQuietly) {
    // With --arcview-answer error, the arcview role replies with its error flag. The wait ends
    // with no message box, no records loaded and no .error file left.
    startSim({"--arcview", "--arcview-answer", "error"});
    start();
    window->menus().mnuAVGraphic->trigger();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_FALSE(table().hasRecords());
    EXPECT_FALSE(QFileInfo::exists(window->temporaryShapefile() + ".error"));
}

TEST_F(BusConversationTest, LandviewLoadsLayerSaveAndMeasureTool) {
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    startSim({"--landview"});
    start();
    // Each load empties the table, asks Landview, and loads what Landview wrote.
    const std::pair<QAction*, int> loads[] = {{window->menus().mnuLVCurrentL, 1},
                                              {window->menus().mnuLVMeasureL, 4},
                                              {window->menus().mnuLVUserListL, 3}};
    // For each menu, waits up to 15 s for the table to hold that menu's rows: 1, then 4, then 3.
    for (const auto& [menu, rows] : loads) {
        menu->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return table().recordCount() == rows; }, 15000))
            << menu->text().toStdString();
    }
    ASSERT_TRUE(waitForLine("landview: SUL3"));
    // The three requests must appear in the order the menus were triggered, with no other line
    // between them.
    EXPECT_EQ(conversation("landview: SCL1", "landview: SUL3"),
              QStringList({"landview: SCL1", "landview: SMS2", "landview: SUL3"}));
    EXPECT_EQ(table().grid().text(2, table().FindColumn("ident")), "LV2");

    // Landview lists one layer; the user appends to it.
    window->desktopHosts().bridgeHost().setLayerChooser(
        [](const QStringList& names) { return names.isEmpty() ? std::nullopt : std::optional(0); });
    ui.answerMessage(Answer::Yes);
    window->menus().mnuLVLayerS->trigger();
    const QString layer = exchange() + "/landview-layer.shp";
    ASSERT_TRUE(waitForLine("landview: UAF4")) << lines.join('\n').toStdString();
    EXPECT_EQ(
        conversation("landview: LLS4", "landview: UAF4"),
        QStringList({"landview: LLS4", "landview: APL4," + layer + ",0,Shape file appended to",
                     "landview: UAF4"}));
    EXPECT_TRUE(ogrSummary(layer).contains("Feature Count: 5"));

    // Landview's measure tool takes the three points as one closed ring in UTM 15.
    window->menus().mnuLVPolygonS->trigger();
    const QString measure = exchange() + "/TmpShapeFile1.dbf";
    ASSERT_TRUE(waitForLine("landview: SMT6," + measure)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("landview: MEA5,Polygon"));
    const QString summary = ogrSummary(exchange() + "/TmpShapeFile1.shp");
    EXPECT_TRUE(summary.contains("Geometry: Polygon")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Feature Count: 1")) << summary.toStdString();
    // Only the start of the extent is compared, so the last digits of the conversion do not
    // matter.
    EXPECT_TRUE(summary.contains("Extent: (479208.45")) << summary.toStdString();

    // Loading a layer Landview lists.
    window->menus().mnuLVLayerL->trigger();
    // Waits for 5 rows, then for the LLL7 line that records the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().recordCount() == 5; }, 15000))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(waitForLine("landview: LLL7"));
}

// Drives the bridges directly instead of through menus. For i = 0 the point text is
// "-93.26370,44.97790,478000,4980000,3", and the same text goes to both partners.
TEST_F(BusConversationTest, RealTimePositionsThenStop) {
    startSim({"--arcview", "--landview"});
    start();
    hosts::DesktopBridges& partners = bridges();
    ASSERT_TRUE(partners.arcviewPresent());
    ASSERT_TRUE(partners.landviewPresent());
    QStringList expected;
    for (int i = 0; i < 3; ++i) {
        const QString point = QStringLiteral("-93.2637%1,44.9779%1,478000,4980000,3").arg(i);
        partners.landviewSendPosition(point);
        partners.arcviewExecute(hosts::arcview::receiveGarminSentence(point));
        expected << "landview: TCL0," + point
                 << "arcview: av.run(\"GPS.ReceiveGarminSentence\",{" + point + "})";
    }
    partners.arcviewExecute(hosts::arcview::removeRealTimeGraphics());
    partners.landviewStop();
    expected << "arcview: av.run(\"GPS.RemoveRealTimeGraphics\",\"\")"
             << "landview: RTC";
    ASSERT_TRUE(waitForLine("landview: RTC"));
    // lines.mid(1) skips the ready line, so the comparison also checks order: landview and arcview
    // lines alternate as sent, and the graphics removal comes before the stop.
    EXPECT_EQ(lines.mid(1), expected);
}

TEST_F(BusConversationTest, CommandsFromLandviewAndScripts) {
    TREKORA_REQUIRE_TOOL(gdbus, "gdbus");
    startSim({"--landview"});
    start();
    // No receiver: the position labels are empty, the download fails.
    tellProgram("RGS");
    ASSERT_TRUE(waitForLine("landview: TCL1,,,80,,0,false")) << lines.join('\n').toStdString();
    tellProgram("DOWNLOAD,waypoint,point," + scratchPath("w.shp"));
    ASSERT_TRUE(waitForLine("landview: RESPONSE,False")) << lines.join('\n').toStdString();

    // A script reads the exchange folder and ends the program.
    QProcess script;
    // gdbus reads the service's ExchangeFolder property through the standard Properties interface,
    // on the private bus it finds in the inherited environment.
    script.start(gdbus, {"call", "--session", "--dest", "net.trekora.Trekora", "--object-path",
                         "/frmshape", "--method", "org.freedesktop.DBus.Properties.Get",
                         "net.trekora.Trekora", "ExchangeFolder"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.state() == QProcess::NotRunning; }, 15000));
    // gdbus prints the reply as a tuple, here holding one variant with the folder string.
    EXPECT_EQ(QString::fromUtf8(script.readAllStandardOutput()).trimmed(),
              "(<'" + exchange() + "'>,)");
    // Calls the service's Poke method with item FromDDE and text END. gdbus exits with 0 only if
    // the call itself succeeded.
    script.start(gdbus, {"call", "--session", "--dest", "net.trekora.Trekora", "--object-path",
                         "/frmshape", "--method", "net.trekora.Trekora.Poke", "FromDDE", "END"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    // The normal exit: Landview is told, the service is given up.
    ASSERT_TRUE(waitForLine("landview: END")) << lines.join('\n').toStdString();
    // After END, the program's bus service is no longer running.
    EXPECT_FALSE(window->desktopHosts().service().running());
}

TEST_F(BusConversationTest, QuietTaskTellsLandviewItsOutcome) {
    // The simulator starts before the window, so the landview role is on the bus when the quiet
    // task begins.
    startSim({"--landview"});
    sim::SimData data;
    // Three waypoints, W0, W1 and W2, at latitudes 45, 45.01 and 45.02 on longitude -93, for the
    // simulated receiver to hand over.
    for (int i = 0; i < 3; ++i) {
        WaypointRecord w;
        w.ident = QStringLiteral("W%1").arg(i);
        w.latitude = 45 + i * 0.01;
        w.longitude = -93;
        data.waypoints.append(w);
    }
    sim::SimConfig config;
    config.ackTimeoutMs = 250;
    sim::SimulatedReceiver receiver(config, data);
    QString error;
    ASSERT_TRUE(receiver.start(&error)) << error.toStdString();
    // The receiver takes port 1 and the settings select port 1. With connectAtStart, the window
    // connects to it when it starts.
    receiver.assignToPort(1);
    Settings::set("port", "port", "1");
    connectAtStart = true;
    const QString output = scratchPath("w.shp");
    // The start argument is one comma-separated quiet command: download waypoints as points into
    // `output`.
    start({"quiet,download,waypoint,point," + output});
    window->quietDriver().setReportSink({});
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->quietDriver().finished(); }, 30000));
    ASSERT_TRUE(waitForLine("landview: END")) << lines.join('\n').toStdString();
    // The position the connection asks for arrives while tracking is not
    // running, so it runs STOP, which tells Landview to clear its live track.
    EXPECT_EQ(lines.mid(1),
              QStringList({"landview: RTC", "landview: RESPONSE,True", "landview: END"}));
    EXPECT_TRUE(QFileInfo::exists(output));
}

} // namespace
} // namespace trekora::test
