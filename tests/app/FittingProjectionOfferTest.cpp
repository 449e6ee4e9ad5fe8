/*
 * Tests that loading data lying outside the projection's area puts an offer on the status line. A
 * click on that message opens the Projection tab with a button naming a fitting zone, and the
 * button switches the projection settings and reprojects the table. The fixture's load saves rows
 * to a text file through the File menu and loads them back, so the check runs on the ordinary load
 * path. clickMessage sends a mouse release to the status label. A second test checks each demo set
 * against the default projection.
 */
#include "MainWindowFixture.h"
#include "app/frmProperties.h"
#include "proj/CurrentProjection.h"
#include "proj/FittingProjection.h"
#include "sim/SimData.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>

using namespace trekora;
using trekora::test::MainWindowTest;

class FittingProjectionOfferTest : public MainWindowTest {
protected:
    // Saves rows as text and loads them back through the File menu, as a
    // user loads a file.
    void load(const QStringList& rows) {
        table().ResetTable();
        for (const QString& row : rows)
            ASSERT_TRUE(table().AddRecord(row));
        // Each load writes a new numbered file, so a later load never reads an earlier one.
        const QString path = scratchPath(QStringLiteral("rows%1.txt").arg(++m_files));
        ui.answerFile(path, 4);
        window->mnuAFile_Click();
        // The table, the status message and the recorded messages are cleared after saving, so
        // only the load's own effects remain to be checked.
        table().ResetTable();
        window->Set_Msg({});
        ui.clear();
        ui.answerFile(path, 3);
        window->mnuFileL_Click();
        ASSERT_EQ(table().recordCount(), rows.size());
    }
    // A click on the status line's message.
    void clickMessage() {
        auto* message = window->findChild<QLabel*>(QStringLiteral("Panel2"));
        ASSERT_TRUE(message);
        // Only a release event is sent to Panel2.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(message, &release);
    }
    QPushButton* offerButton() {
        // Opens the properties dialog at index 0, the Projection tab, and looks up the fit button
        // there.
        window->Open_Properties(0);
        return window->properties().findChild<QPushButton*>(QStringLiteral("cmdFitData"));
    }

private:
    int m_files = 0;
};

TEST_F(FittingProjectionOfferTest, DataOutsideTheProjectionGetTheirZoneInOneClick) {
    // EPSG 26915 is NAD83 / UTM zone 15N, as the status message below names it.
    Settings::set("proj", "proj", "26915");
    start();

    // Inside NAD83 / UTM zone 15N: nothing is said or offered.
    load(
        {"WAYPOINT;DOUGLS;47.19170000;-95.16720000;0;0", "WAYPOINT;HDWTRS;47.23963;-95.20736;0;0"});
    EXPECT_FALSE(window->statusPanel(2).contains("outside"))
        << window->statusPanel(2).toStdString();
    QPushButton* button = offerButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isHidden());
    window->properties().hide();
    clickMessage();
    // With no offer pending, the click leaves the hidden properties dialog closed.
    EXPECT_FALSE(window->properties().isVisible()) << "no offer, nothing to open";

    // Prague: the status line says so; the projection stays until the click.
    load({"WAYPOINT;OLDTWN;50.08700000;14.42100000;0;0",
          "WAYPOINT;CASTLE;50.09000000;14.40000000;0;0"});
    EXPECT_EQ(window->statusPanel(2),
              "The data lie outside the area of NAD83 / UTM zone 15N. Use WGS 84 / UTM zone "
              "33N? (File, Set Projection)");
    // The offer alone changes nothing; the projection code stays 26915 until the button is
    // pressed.
    EXPECT_EQ(Settings::get("proj", "proj"), "26915");
    // A click on the message opens the Projection tab, with the offer.
    clickMessage();
    EXPECT_TRUE(window->properties().isVisible());
    EXPECT_EQ(window->properties().SSTab1->currentIndex(), 0);
    button = offerButton();
    ASSERT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), "Use WGS 84 / UTM zone 33N (EPSG:32633) for the data");

    button->click();
    EXPECT_EQ(Settings::get("proj", "proj"), "32633");
    // The new code is recorded as coming from the EPSG set.
    EXPECT_EQ(Settings::get("proj", "projfile"), "epsg");
    const int x = table().FindColumn("x_proj");
    // Old Town at 14.421 E lies about 0.58° west of zone 33N's 15 E meridian. At 50.09 N that is
    // about 41 km, so the easting falls near 500000 − 41500 = 458500.
    EXPECT_NEAR(table().grid().text(1, x).toDouble(), 458500, 1000); // west of 15 E
    EXPECT_TRUE(button->isHidden()) << "the offer is taken";
    // The only message is the load's success; taking the offer adds no box of its own.
    EXPECT_TRUE(ui.messages().value(0).startsWith("File was loaded successfully"));
    EXPECT_EQ(ui.messages().size(), 1) << ui.messages().join('|').toStdString();
}

// The first download on a fresh machine looks right: the simulated unit's
// default data lie inside the projection offered on first use.
TEST(DemoSets, TheDefaultSetLiesInTheDefaultProjection) {
    // For each demo set, every waypoint, route point and first-track point goes into the extent.
    // The track times must rise strictly, and only Yosemite is advised to lie outside the default
    // projection.
    for (const sim::DemoSet set : {sim::DemoSet::Itasca, sim::DemoSet::Yosemite}) {
        SCOPED_TRACE(sim::demoSetName(set).toStdString());
        const sim::SimData data = sim::SimData::demo(set);
        ExtentBuilder extent;
        for (const WaypointRecord& w : data.waypoints)
            extent.add(w.longitude, w.latitude);
        for (const sim::SimRoute& r : data.routes)
            for (const WaypointRecord& w : r.points)
                extent.add(w.longitude, w.latitude);
        // Starting at -1 lets a first time of 0 pass the strict comparison.
        qint64 previousTime = -1;
        for (const TrackRecord& t : data.tracks.value(0).points) {
            extent.add(t.longitude, t.latitude);
            EXPECT_GT(t.time.toLongLong(), previousTime);
            previousTime = t.time.toLongLong();
        }
        ASSERT_TRUE(extent.extent());
        const ExtentAdvice advice =
            adviseOnExtent(*extent.extent(), "epsg", CurrentProjection::defaultCode());
        EXPECT_EQ(advice.outside, set == sim::DemoSet::Yosemite);
    }
    // demo() with no set gives 300 track points, two routes and DOUGLS as the first waypoint.
    const sim::SimData itasca = sim::SimData::demo();
    EXPECT_EQ(itasca.trackPointCount(), 300);
    EXPECT_EQ(itasca.routes.size(), 2);
    EXPECT_EQ(itasca.waypoints.first().ident, "DOUGLS");
}
