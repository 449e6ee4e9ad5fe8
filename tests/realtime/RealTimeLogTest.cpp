/*
 * Checks the real-time log, which writes accepted positions into point, line and polygon shapefile
 * layers beside the table. SetUp starts tracking. record loads a new layer and starts it, command
 * selects a layer type and sends it a command, and position feeds one PVT a second later. The
 * layers are read back with layerShapes and layerField, often while still open. ScriptedPrompts
 * supplies or cancels the Ident names asked at Stop and for single points. Under the fixture's
 * plane, position n lands at y = 45000 + n × 0.1.
 */
#include "gps/GarminRecords.h"
#include "realtime/LayerReading.h"
#include "realtime/TrackingFixture.h"

#include "core/Settings.h"

#include <QFileInfo>

using namespace trekora;
using namespace trekora::realtime;
using namespace trekora::test;

namespace {

class RealTimeLogTest : public TrackingTest {
protected:
    void SetUp() override {
        TrackingTest::SetUp();
        // Tracking already runs, so positions reach the log as soon as a layer is started.
        tracking->mnuStartRealTime_Click();
    }
    RealTimeLog& log() { return tracking->log(); }
    QString layerPath(const char* name) { return scratchPath(QString::fromLatin1(name)); }
    // Loads a new layer for `type` and starts recording into it.
    void record(DataType type, const QString& path) {
        // The third argument true asks for a new layer; on failure the recorded error boxes are
        // printed.
        ASSERT_TRUE(log().loadFile(type, path, true)) << prompts.errors.join('\n').toStdString();
        log().setCommandControls(LogCommand::Start, true);
    }
    // One accepted position, `n` tenths of a milli-degree north of the start.
    void position(int n) {
        PvtRecord p;
        p.latitude = 45 + n * 0.0001;
        p.longitude = -93;
        p.fix = 3;
        // The one-second step keeps each position apart in time from the one before.
        advance(1);
        tracking->onPvt(p);
    }
    void command(DataType type, LogCommand c) {
        // Commands go to the selected layer type, so the selection comes first.
        log().selectDataType(type);
        log().setCommandControls(c, true);
    }
};

TEST_F(RealTimeLogTest, PointsAreOnDiskAsTheyAreRecorded) {
    // With this projection setting the layer also gets a .prj file.
    Settings::set("proj", "proj", "26915");
    const QString path = layerPath("points.shp");
    record(DataType::Point, path);
    EXPECT_TRUE(QFileInfo::exists(layerPath("points.shx")));
    EXPECT_TRUE(QFileInfo::exists(layerPath("points.prj")));
    for (int n = 0; n < 3; ++n)
        position(n);
    // Read while the layer is still open: nothing waits for a close.
    const auto shapes = layerShapes(path);
    ASSERT_EQ(shapes.size(), 3u);
    // Third position: 45.0002 × 1000 = 45000.2.
    EXPECT_DOUBLE_EQ(shapes[2][0].second, 45000.2);
    EXPECT_EQ(layerField(path, "ident"), QStringList({"rt1", "rt2", "rt3"}));
    EXPECT_EQ(layerField(path, "lat").value(1), "45.00010000");
    EXPECT_EQ(log().count(DataType::Point), 3);
    // Only ID and the visible columns.
    EXPECT_EQ(layerField(path, "ID"), QStringList({"0", "0", "0"}));
}

TEST_F(RealTimeLogTest, LinesFollowStartPauseAndStop) {
    const QString path = layerPath("line.shp");
    record(DataType::Line, path);
    position(0);
    position(1);
    // Pause keeps the line open but ignores positions until Start.
    command(DataType::Line, LogCommand::Pause);
    position(2); // not recorded
    command(DataType::Line, LogCommand::Start);
    position(3);
    prompts.answers.push_back(QStringLiteral("walk"));
    // Stop asks for the Ident with the default rtLn1 and takes the queued "walk".
    command(DataType::Line, LogCommand::Stop);
    EXPECT_EQ(prompts.questions.last(), "Enter value for Ident field [rtLn1]");
    // Stop, then Start: a new line.
    command(DataType::Line, LogCommand::Start);
    position(4);
    command(DataType::Line, LogCommand::Stop); // one row: asked, nothing written
    EXPECT_EQ(prompts.questions.last(), "Enter value for Ident field [rtLn2]");
    position(5);
    // The stopped layer ignores position 5, yet Stop still asks, which makes three questions.
    command(DataType::Line, LogCommand::Stop); // stopped: asked again, list empty

    const auto shapes = layerShapes(path);
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_EQ(shapes[0].size(), 3u);
    // The vertices come from positions 0, 1 and 3; the paused position 2 is absent.
    EXPECT_DOUBLE_EQ(shapes[0][2].second, 45000.3);
    EXPECT_EQ(layerField(path, "ident"), QStringList({"walk"}));
    // The line's record takes the first vertex's values.
    EXPECT_EQ(layerField(path, "lat"), QStringList({"45.00000000"}));
    EXPECT_EQ(prompts.questions.size(), 3);
    EXPECT_TRUE(log().vertices(DataType::Line).empty());
}

TEST_F(RealTimeLogTest, PolygonsNeedThreeVerticesAndCancelDiscards) {
    const QString path = layerPath("area.shp");
    record(DataType::Polygon, path);
    position(0);
    position(1);
    // Two vertices are too few for a polygon.
    command(DataType::Polygon, LogCommand::Stop); // two rows: nothing
    command(DataType::Polygon, LogCommand::Start);
    for (int n = 0; n < 3; ++n)
        position(n);
    // An empty answer cancels the Ident question and throws the polygon away.
    prompts.answers.push_back(QString()); // cancel
    command(DataType::Polygon, LogCommand::Stop);
    EXPECT_TRUE(layerShapes(path).empty());
    command(DataType::Polygon, LogCommand::Start);
    for (int n = 0; n < 3; ++n)
        position(n);
    // No answer is queued, so the default is taken.
    command(DataType::Polygon, LogCommand::Stop);
    EXPECT_EQ(layerShapes(path).size(), 1u);
    // The cancelled polygon did not use up rtPy1.
    EXPECT_EQ(layerField(path, "ident"), QStringList({"rtPy1"}));
}

TEST_F(RealTimeLogTest, SinglePointsTakeTheNameOrTheDefault) {
    const QString path = layerPath("single.shp");
    // The layer is loaded but not started, so only single points are written.
    ASSERT_TRUE(log().loadFile(DataType::Point, path, true));
    // Button: the name is asked.
    log().setCommandControls(LogCommand::SinglePoint, true);
    prompts.answers.push_back(QStringLiteral("corner"));
    position(0);
    // Cancelled: that point is dropped, the flags reset.
    log().setCommandControls(LogCommand::SinglePoint, true);
    prompts.answers.push_back(QString());
    // The question for rtWpt2 is cancelled, so this point is not written.
    position(1);
    EXPECT_FALSE(log().SinglePointRequested);
    EXPECT_TRUE(log().PromptForPointName);
    // P key: no question, the default name.
    log().requestSinglePointByKey();
    position(2);
    // Stopped point layer: ordinary positions are not written.
    position(3);
    EXPECT_EQ(layerField(path, "ident"), QStringList({"corner", "rtWpt2"}));
    EXPECT_EQ(prompts.questions, QStringList({"Enter value for Ident field [rtWpt1]",
                                              "Enter value for Ident field [rtWpt2]"}));
}

TEST_F(RealTimeLogTest, LoadingChecksTheShapeTypeAndAppends) {
    const QString path = layerPath("area.shp");
    record(DataType::Polygon, path);
    log().selectDataType(DataType::Line);
    // Opening the polygon layer as a line layer fails with two errors and loads nothing.
    EXPECT_FALSE(log().loadFile(DataType::Line, path, false));
    EXPECT_EQ(prompts.errors,
              QStringList({"Error # 5 was generated by Trekora\rIncompatible Shape Types",
                           "Error # 555 was generated by frmRealTime.cmdLoad\rCould not open "
                           "Shapefile"}));
    EXPECT_FALSE(log().loaded(DataType::Line));

    const QString points = layerPath("points.shp");
    record(DataType::Point, points);
    position(0);
    log().removeFile();
    EXPECT_FALSE(log().loaded(DataType::Point));
    // Yes to the append question keeps the records.
    ASSERT_TRUE(log().loadFile(DataType::Point, points, false));
    EXPECT_EQ(log().count(DataType::Point), 1);
    EXPECT_EQ(log().state(DataType::Point), LayerState::Stopped);
    log().setCommandControls(LogCommand::Start, true);
    position(1);
    EXPECT_EQ(layerShapes(points).size(), 2u);
    // No replaces the layer with an empty one.
    ASSERT_TRUE(log().loadFile(DataType::Point, points, true));
    EXPECT_EQ(log().count(DataType::Point), 0);
    EXPECT_TRUE(layerShapes(points).empty());
}

TEST_F(RealTimeLogTest, ClosingTheWindowSavesPendingLines) {
    const QString path = layerPath("line.shp");
    record(DataType::Line, path);
    position(0);
    position(1);
    // Stopping tracking saves the pending two-vertex line and clears the real-time flag.
    tracking->mnuStopRealTime_Click();
    EXPECT_EQ(layerShapes(path).size(), 1u);
    EXPECT_FALSE(host.flag);
}

// A full table must neither stop the log nor log the table's last row again:
// each position is logged from its own values.
TEST_F(RealTimeLogTest, FullTableKeepsLoggingEveryPosition) {
    const QString points = layerPath("points.shp");
    const QString line = layerPath("line.shp");
    record(DataType::Point, points);
    record(DataType::Line, line);
    // The table is filled to 32765, so two positions reach 32767 rows and the other three meet a
    // full table.
    while (table->recordCounter() < 32765)
        table->AddRecord(QString());
    for (int n = 0; n < 5; ++n)
        position(n);
    // The table stops at 32767 and says so, but the flag stays on.
    EXPECT_EQ(records(), 32767);
    EXPECT_EQ(host.status, "The Table is Full");
    EXPECT_TRUE(host.flag);
    // Idents keep counting past the table's end, from rt32766 to rt32770.
    EXPECT_EQ(layerField(points, "ident"),
              QStringList({"rt32766", "rt32767", "rt32768", "rt32769", "rt32770"}));
    const auto shapes = layerShapes(points);
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_DOUBLE_EQ(shapes[4][0].second, 45000.4);
    command(DataType::Line, LogCommand::Stop);
    const auto lines = layerShapes(line);
    ASSERT_EQ(lines.size(), 1u);
    // All five positions are in the line, including the three that came after the table filled.
    ASSERT_EQ(lines[0].size(), 5u);
    EXPECT_DOUBLE_EQ(lines[0][4].second, 45000.4);

    // The NMEA intake goes on the same way.
    host.nmea = true;
    advance(1);
    tracking->onSentence(
        QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"));
    EXPECT_TRUE(host.flag);
    // The RMC adds a sixth point.
    EXPECT_EQ(layerShapes(points).size(), 6u);
}

TEST_F(RealTimeLogTest, PositionsWithoutProjectionKeepTheirRecordUnderANullShape) {
    const QString points = layerPath("points.shp");
    record(DataType::Point, points);
    // Set after loading, so only the logged position fails to project.
    host.failProjection = true;
    position(0);
    const auto shapes = layerShapes(points);
    ASSERT_EQ(shapes.size(), 1u);
    // A null shape reads back as an empty list, while its record keeps the latitude.
    EXPECT_TRUE(shapes[0].empty());
    EXPECT_EQ(layerField(points, "lat"), QStringList({"45.00000000"}));
}

TEST_F(RealTimeLogTest, EditedRowsChangeTheLineAtStop) {
    const QString path = layerPath("line.shp");
    record(DataType::Line, path);
    position(0);
    position(1);
    table->grid().setText(2, table->FindColumn("y_proj"), u"50000");
    command(DataType::Line, LogCommand::Stop);
    const auto shapes = layerShapes(path);
    ASSERT_EQ(shapes.size(), 1u);
    // At Stop the line is built from the table's y_proj cells, so the edit to row 2 moves the
    // second vertex.
    EXPECT_DOUBLE_EQ(shapes[0][1].second, 50000);
}

} // namespace
