// Real-time tracking in the program against the simulated receiver's
// position stream over a pseudo-terminal: START, positions, STOP, and the
// logged shapefiles as GDAL reads them; and the quiet real-time start.
#include "MainWindowFixture.h"

#include "app/QuietDriver.h"
#include "app/RealTimeController.h"
#include "app/ReceiverConnection.h"
#include "app/MapWindowLink.h"
#include "app/frmMap.h"
#include "app/frmRealTime.h"
#include "hosts/CArcMap.h"
#include "realtime/Geodesy.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "realtime/RealTimeTracking.h"
#include "sim/SimulatedReceiver.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace trekora;
using namespace trekora::sim;
using test::MainWindowTest;

namespace {

// Twenty track points walking from 45 N 93 W, each 0.0002 degrees further north and 0.0001 further
// east at altitude 250, for the simulator to stream. The last point is 45.0038 N, 92.9981 W.
SimData walk() {
    SimData d;
    SimTrack track;
    track.header.ident = QStringLiteral("ACTIVE LOG");
    for (int i = 0; i < 20; ++i) {
        TrackRecord t;
        t.latitude = 45 + i * 0.0002;
        t.longitude = -93 + i * 0.0001;
        t.altitude = 250;
        t.new_segment = i == 0;
        track.points.append(t);
    }
    d.tracks.append(track);
    return d;
}

// The coordinate pairs of every geometry ogrinfo prints, per feature.
QList<QList<QPointF>> ogrGeometries(const QString& ogrinfo, const QString& shp, QString* err) {
    // Runs ogrinfo read-only over all layers and waits up to a minute. Standard error is handed
    // back so callers can require it to be empty.
    QProcess process;
    process.start(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-al"), shp});
    process.waitForFinished(60000);
    *err = QString::fromUtf8(process.readAllStandardError());
    QList<QList<QPointF>> out;
    // Each geometry line becomes one list. The pair expression takes every x y pair inside the
    // outer parentheses, so a polygon's rings flatten into a single list of points.
    static const QRegularExpression geometry(
        QStringLiteral("^\\s*(POINT|LINESTRING|POLYGON) \\((.*)\\)\\s*$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression pair(QStringLiteral("(-?[0-9.]+) (-?[0-9.]+)"));
    auto it = geometry.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
    while (it.hasNext()) {
        QList<QPointF> points;
        auto p = pair.globalMatch(it.next().captured(2));
        while (p.hasNext()) {
            const auto m = p.next();
            points << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
        out << points;
    }
    return out;
}

class RealTimeTest : public MainWindowTest {
protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        sim.reset();
    }
    void startWithSimulator(QStringList arguments = {}, bool nmea = false) {
        SimConfig config;
        config.ackTimeoutMs = 250;
        config.retries = 2;
        config.nmea = nmea;
        // NMEA runs stream at 5 Hz. The others use rateHz, which a test may raise before calling
        // this.
        config.rateHz = nmea ? 5 : rateHz;
        sim = std::make_unique<SimulatedReceiver>(config, walk());
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        sim->assignToPort(1);
        Settings::set("port", "port", "1");
        Settings::set("proj", "proj", "26915");
        connectAtStart = true;
        start(std::move(arguments));
    }
    // Returns 0 when the table has no records. Rows are numbered from 1, so records() is also the
    // last row's index.
    int records() { return table().hasRecords() ? table().recordCount() : 0; }
    // Reads a row's x_proj and y_proj cells back as numbers, the values a layer's geometry must
    // match.
    QPointF projectedCell(int row) {
        const DataGrid& g = table().grid();
        return {g.text(row, table().FindColumn("x_proj")).toDouble(),
                g.text(row, table().FindColumn("y_proj")).toDouble()};
    }
    // Queues path as the file dialog's answer, selects the data type, loads the file, then clicks
    // control 1. The tests pass type 0 for points, 1 for a line and 2 for a polygon.
    void loadLayer(frmRealTime& rt, int type, const QString& path) {
        ui.answerFile(path);
        rt.optDataType_Click(type);
        rt.cmdLoad_Click();
        rt.cmdControls_Click(1);
    }

    std::unique_ptr<SimulatedReceiver> sim;
    int rateHz = 1;
};

TEST_F(RealTimeTest, TracksTheReceiverIntoPointLineAndPolygonLayers) {
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    startWithSimulator();
    ASSERT_TRUE(window->session().connected());
    EXPECT_TRUE(window->isControlEnabled("mnuStartRT"));
    window->menus().mnuStartRT->trigger();
    EXPECT_TRUE(window->isControlEnabled("mnuStopRT"));
    EXPECT_FALSE(window->isControlEnabled("mnuStartRT"));
    EXPECT_FALSE(window->isControlEnabled("mnuSaveTo"));
    frmRealTime* rt = window->realTime().window();
    ASSERT_TRUE(rt && rt->isOpen());
    EXPECT_EQ(rt->windowTitle(), "Real Time Window");
    EXPECT_TRUE(rt->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    const QString points = scratchPath("points.shp");
    const QString line = scratchPath("line.shp");
    const QString area = scratchPath("area.shp");
    loadLayer(*rt, 0, points);
    loadLayer(*rt, 1, line);
    loadLayer(*rt, 2, area);
    const int first = records() + 1; // rows logged into the layers start here
    // At least three positions past the first are awaited so the line and polygon get several
    // vertices. The status panel is printed on timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() >= first + 3; }, 30000))
        << window->statusPanel(2).toStdString();
    // Two names are queued for prompts that STOP raises, since strict answers must be ready before
    // the trigger.
    ui.answerInput(QStringLiteral("trail"));
    ui.answerInput(QStringLiteral("area"));
    window->menus().mnuStopRT->trigger();
    EXPECT_FALSE(rt->isOpen());
    EXPECT_FALSE(window->session().realTimeActive());
    EXPECT_EQ(window->statusPanel(2), "Stopped Real Time Logging");
    EXPECT_TRUE(window->isControlEnabled("mnuStartRT"));
    const int last = records();
    // The last row's ident is rt followed by its row number, for example rt12 on row 12.
    EXPECT_EQ(table().grid().text(last, table().FindColumn("ident")),
              QStringLiteral("rt%1").arg(last));

    QString err;
    const auto pointShapes = ogrGeometries(ogrinfo, points, &err);
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
    // There is one point feature per row from first to last, in row order, so feature r - first
    // matches row r.
    ASSERT_EQ(pointShapes.size(), last - first + 1);
    for (int r = first; r <= last; ++r) {
        const QPointF expected = projectedCell(r);
        EXPECT_NEAR(pointShapes[r - first][0].x(), expected.x(), 1e-6);
        EXPECT_NEAR(pointShapes[r - first][0].y(), expected.y(), 1e-6);
        EXPECT_GT(expected.y(), 4980000); // UTM zone 15 north, not 0,0
    }
    const auto lines = ogrGeometries(ogrinfo, line, &err);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), last - first + 1);
    EXPECT_NEAR(lines[0].last().y(), projectedCell(last).y(), 1e-6);
    const auto areas = ogrGeometries(ogrinfo, area, &err);
    ASSERT_EQ(areas.size(), 1);
    // The polygon may hold more vertices than logged rows, so only a lower bound is checked,
    // unlike the exact count for the line.
    EXPECT_GE(areas[0].size(), last - first + 1);
    EXPECT_TRUE(QFileInfo::exists(scratchPath("points.prj")));
}

TEST_F(RealTimeTest, TracksAUnitInNmeaModeIntoAPointLayer) {
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    ui.answerMessage(Answer::Ok); // "Your GPS is in NMEA mode. ..."
    startWithSimulator({}, true);
    ASSERT_TRUE(window->connection().nmeaMode());
    ASSERT_TRUE(window->isControlEnabled("mnuStartRT"));
    window->menus().mnuStartRT->trigger();
    frmRealTime* rt = window->realTime().window();
    ASSERT_TRUE(rt && rt->isOpen());
    const QString points = scratchPath("nmea.shp");
    loadLayer(*rt, 0, points);
    const int first = records() + 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() >= first + 3; }, 30000))
        << window->statusPanel(2).toStdString();
    window->menus().mnuStopRT->trigger();
    EXPECT_FALSE(window->session().realTimeActive());
    // STOP in NMEA mode hands the window back to the NMEA state.
    EXPECT_TRUE(window->isControlEnabled("mnuStartRT"));
    EXPECT_FALSE(window->isControlEnabled("mnuStopRT"));
    const int last = records();
    const DataGrid& g = table().grid();
    for (int r = first; r <= last; ++r) {
        // The walk runs north-east from 45 N 93 W; nothing at 0,0.
        EXPECT_NEAR(g.text(r, table().FindColumn("lat")).toDouble(), 45.002, 0.003) << r;
        // The tolerances 45.002 ± 0.003 and -92.999 ± 0.002 cover the whole walk, from 45.0000 to
        // 45.0038 N and from 93.0000 to 92.9981 W.
        EXPECT_NEAR(g.text(r, table().FindColumn("long")).toDouble(), -92.999, 0.002) << r;
    }
    QString err;
    const auto shapes = ogrGeometries(ogrinfo, points, &err);
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
    ASSERT_EQ(shapes.size(), last - first + 1);
    for (int r = first; r <= last; ++r) {
        EXPECT_NEAR(shapes[r - first][0].x(), projectedCell(r).x(), 1e-6);
        EXPECT_NEAR(shapes[r - first][0].y(), projectedCell(r).y(), 1e-6);
    }
}

TEST_F(RealTimeTest, ShowGraphicsDrawsTheLiveTrailOnTheMapWindow) {
    Settings::set("realtime", "showgraphics", "1");
    // Ten positions a second make the thirty rows below arrive quickly.
    rateHz = 10;
    startWithSimulator();
    window->menus().mnuStartRT->trigger();
    // No map host was open: START opens the Map window for the graphics.
    ASSERT_TRUE(window->mapWindow().present());
    frmMap* map = window->mapWindow().window();
    ASSERT_TRUE(map);
    constexpr int kPositions = 30;
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() >= kPositions; }, 30000))
        << window->statusPanel(2).toStdString();

    // Every accepted position left an arrow (the trail of display mode 2);
    // the newest stands on the last row, pointing from the row before.
    const map::GraphicsLayer* live = map->model().findGraphicsLayer(hosts::kRealTimeLayer);
    ASSERT_TRUE(live);
    std::vector<const map::GraphicElement*> arrows;
    for (const map::GraphicElement& e : live->elements())
        if (e.symbol.marker == map::MarkerStyle::Arrow)
            arrows.push_back(&e);
    const int rows = records();
    ASSERT_EQ(int(arrows.size()), rows);
    const map::GraphicElement& newest = *arrows.back();
    // The arrow stands at the last row's projected cells, compared to within 1e-3.
    EXPECT_NEAR(newest.points[0].x(), projectedCell(rows).x(), 1e-3);
    EXPECT_NEAR(newest.points[0].y(), projectedCell(rows).y(), 1e-3);
    const DataGrid& g = table().grid();
    auto at = [&](int row, const char* field) {
        return g.text(row, table().FindColumn(field)).toDouble();
    };
    // The expected heading comes from the same azimuth function, taken from the row before to the
    // last row, and the arrow angle must agree within 0.5.
    const double azimuth = realtime::Calculate_Azimuth(at(rows - 1, "lat"), at(rows - 1, "long"),
                                                       at(rows, "lat"), at(rows, "long"));
    EXPECT_NEAR(newest.symbol.angle, azimuth, 0.5);
    // The arrows left behind are smaller than the newest.
    EXPECT_LT(arrows.front()->symbol.size, newest.symbol.size);

    window->menus().mnuStopRT->trigger();
    EXPECT_FALSE(map->model().findGraphicsLayer(hosts::kRealTimeLayer));
}

TEST_F(RealTimeTest, AReceiverThatVanishesLeavesTheRowsAndAValidLog) {
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    startWithSimulator();
    window->menus().mnuStartRT->trigger();
    frmRealTime* rt = window->realTime().window();
    ASSERT_TRUE(rt);
    const QString points = scratchPath("points.shp");
    loadLayer(*rt, 0, points);
    const int first = records() + 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() >= first + 1; }, 30000));
    ui.answerMessage(Answer::Cancel); // do not retry the lost device
    // Destroying the simulator takes the receiver away mid-stream. The program must notice on its
    // own, drop the connection and end real-time logging.
    sim.reset();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->session().connected(); }, 20000));
    EXPECT_FALSE(window->session().realTimeActive());
    const int rows = records();
    // Closing the window after the loss must not change the rows. The shapefile must open without
    // errors and hold one feature per logged row.
    rt->close();
    EXPECT_EQ(records(), rows);
    QProcess info;
    info.start(ogrinfo,
               {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), points});
    info.waitForFinished(60000);
    EXPECT_TRUE(info.readAllStandardError().trimmed().isEmpty());
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QStringLiteral("Feature Count: %1").arg(rows - first + 1)));
}

TEST_F(RealTimeTest, QuietStartLogsIntoThePointShapefile) {
    const QString points = scratchPath("quiet.shp");
    ui.setStrict(true);
    // The line gives 0, abc and the point path. The checks below expect the time tolerance stored
    // on with value 0, and the distance tolerance off.
    startWithSimulator({QStringLiteral("quiet,rt_start,0,abc,%1").arg(points)});
    window->quietDriver().setReportSink({});
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->quietDriver().finished(); }, 30000));
    EXPECT_TRUE(window->quietDriver().reports().isEmpty())
        << window->quietDriver().reports().join('|').toStdString();
    EXPECT_EQ(Settings::get("realtime", "toltimechk"), "1");
    EXPECT_EQ(Settings::get("realtime", "toltimeval"), "0");
    EXPECT_EQ(Settings::get("realtime", "toldistchk"), "0");
    realtime::RealTimeLog& log = window->realTime().tracking().log();
    EXPECT_EQ(log.state(realtime::DataType::Point), realtime::LayerState::Recording);
    // Waits for two logged points, showing that logging continues after the driver has reported
    // the task finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(realtime::DataType::Point) >= 2; }, 30000));
    EXPECT_TRUE(window->realTime().tracking().running());
    EXPECT_EQ(window->realTime().window()->lblPath[0]->text(), points);
    EXPECT_TRUE(ui.unanswered().isEmpty());
}

TEST_F(RealTimeTest, QuietStartIntoAFolderThatCannotHoldTheFileFails) {
    // The target's folder does not exist, so the shapefile cannot open. The task must end Failed
    // with that reason and must not leave tracking running.
    startWithSimulator(
        {QStringLiteral("quiet,rt_start,1,5,%1").arg(scratchPath("missing/folder/x.shp"))});
    window->quietDriver().setReportSink({});
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->quietDriver().finished(); }, 30000));
    EXPECT_EQ(window->quietDriver().exitStatus(), QuietExit::Failed);
    EXPECT_TRUE(window->quietDriver().reports().join('|').contains("Could not open Shapefile"))
        << window->quietDriver().reports().join('|').toStdString();
    EXPECT_FALSE(window->realTime().tracking().running());
}

// The window's own checks and options, without a receiver.
TEST_F(RealTimeTest, WindowChecksValuesAndKeepsItsOptions) {
    start();
    window->realTime().mnuStartRealTime_Click();
    frmRealTime* rt = window->realTime().window();
    ASSERT_TRUE(rt);
    realtime::RealTimeOptions& options = window->realTime().tracking().options();
    // The time tolerance box is enabled only while its check box is ticked.
    EXPECT_FALSE(rt->tbxToleranceValue[0]->isEnabled());
    rt->chkTolerance[0]->setChecked(true);
    EXPECT_TRUE(rt->tbxToleranceValue[0]->isEnabled());
    rt->tbxToleranceValue[0]->setText("7");
    EXPECT_EQ(options.timeValue, "7");
    // Clearing the box is rejected with one message, and the box falls back to 1.
    rt->tbxToleranceValue[0]->setText("");
    EXPECT_EQ(ui.messages(), QStringList({"Value must be a number"}));
    EXPECT_EQ(rt->tbxToleranceValue[0]->text(), "1");

    // Typing 10 or abc ends as 25 and typing 150 ends as 100, while 60 is kept, so 100 is the
    // highest value accepted.
    for (const auto& [typed, kept] :
         {std::pair{"10", "25"}, {"150", "100"}, {"abc", "25"}, {"60", "60"}}) {
        rt->tbxPanWindow->setText(QString::fromLatin1(typed));
        emit rt->tbxPanWindow->editingFinished();
        EXPECT_EQ(rt->tbxPanWindow->text(), kept) << typed;
    }
    rt->chkGISDisplay->setChecked(true);
    EXPECT_EQ(options.displayMode(), 2);

    // Single-point button for points only; P works only while it is offered.
    EXPECT_FALSE(rt->cmdControls[0]->isEnabled()); // no file loaded
    // Loading a point file through the log and refreshing offers the single-point button. A P key
    // sent to the pan box then requests one point without asking for a name.
    ASSERT_TRUE(window->realTime().tracking().log().loadFile(realtime::DataType::Point,
                                                             scratchPath("p.shp"), true));
    rt->refresh();
    QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    QCoreApplication::sendEvent(rt->tbxPanWindow, &p);
    EXPECT_TRUE(window->realTime().tracking().log().SinglePointRequested);
    EXPECT_FALSE(window->realTime().tracking().log().PromptForPointName);
    // Switching to data type 1 hides the single-point button and leaves Remove disabled.
    rt->optDataType_Click(1);
    EXPECT_TRUE(rt->cmdControls[0]->isHidden());
    EXPECT_FALSE(rt->cmdRemove->isEnabled());

    // Closing stores the options; the next START reads them back.
    rt->close();
    EXPECT_FALSE(window->session().realTimeActive());
    EXPECT_EQ(Settings::get("realtime", "toltimechk"), "1");
    EXPECT_EQ(Settings::get("realtime", "toltimeval"), "1");
    EXPECT_EQ(Settings::get("realtime", "panval"), "60");
    EXPECT_EQ(Settings::get("realtime", "showgraphics"), "1");
    // rt is used again after reopening, so the same window object survives close and shows the
    // options that close stored.
    window->realTime().mnuStartRealTime_Click();
    EXPECT_TRUE(rt->chkTolerance[0]->isChecked());
    EXPECT_EQ(rt->tbxPanWindow->text(), "60");
}

} // namespace
