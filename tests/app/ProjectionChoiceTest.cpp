/*
 * Tests loading a projection catalogue, the first-use prompt for the default projection and the
 * display of the current projection. Each test drives the code through the replaceable projection
 * hooks and the test UI's recorded message boxes. The hooks are lambdas that capture locals of the
 * test body, so TearDown resets them to empty before the next test could call into a finished
 * stack frame.
 */
#include "app/ProjectionChoice.h"
#include "core/Settings.h"
#include "proj/CurrentProjection.h"
#include "proj/ProjectionCatalogue.h"
#include "support/TestEnvironment.h"
#include "table/TableHost.h"

using namespace trekora;

class ProjectionChoiceTest : public test::TestEnvironment {
protected:
    void TearDown() override {
        projectionHooks() = {};
        test::TestEnvironment::TearDown();
    }
};

TEST_F(ProjectionChoiceTest, MissingCatalogueIsReportedAndLeavesItEmpty) {
    QStringList status;
    int busy = 0;
    projectionHooks().setMessage = [&](const QString& text) { status << text; };
    // The counter rises on each true and falls on each false. A final value of 0 means every
    // busy-on was matched by a busy-off, even on the failed load.
    projectionHooks().setBusy = [&](bool on) { busy += on ? 1 : -1; };
    Settings::set("proj", "proj", "26915");
    ASSERT_TRUE(LoadProjections("epsg"));
    EXPECT_TRUE(ui.records().isEmpty());
    EXPECT_EQ(status, QStringList({"Loading projections"}));

    // A name with no file under the data directory fails and shows one untitled Ok box naming the
    // full path. It also leaves the catalogue empty rather than keeping the epsg entries loaded
    // just before.
    EXPECT_FALSE(LoadProjections("nosuch"));
    EXPECT_EQ(ui.messages(), QStringList({"Could not find projections file located at " +
                                          QString(TREKORA_DATA_DIR) + "/proj/nad/nosuch"}));
    EXPECT_EQ(ui.records()[0].title, "");
    EXPECT_EQ(ui.records()[0].buttons, Buttons::Ok);
    EXPECT_TRUE(ProjectionCatalogue::instance().isEmpty());
    EXPECT_EQ(status.last(), "") << "no load in progress is left on the status line";
    EXPECT_EQ(busy, 0);
}

TEST_F(ProjectionChoiceTest, FirstUseOffersTheDefaultProjection) {
    int opened = -1;
    int filled = 0;
    bool visible = false;
    bool unattended = false;
    projectionHooks().openProperties = [&](int tab) { opened = tab; };
    projectionHooks().fillProjectionTab = [&] { ++filled; };
    projectionHooks().propertiesVisible = [&] { return visible; };
    projectionHooks().unattended = [&] { return unattended; };

    ui.answerMessage(Answer::Yes);
    ASSERT_TRUE(LoadProjections("epsg"));
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records()[0].title, "Set Default Projection");
    EXPECT_EQ(ui.records()[0].buttons, Buttons::YesNo);
    EXPECT_EQ(ui.records()[0].text,
              "Would you like to use the Default Projection (NAD83 - UTM Zone 15)?  Answering NO "
              "will allow you to select a different projection.");
    EXPECT_EQ(Settings::get("proj", "proj"), "26915");
    EXPECT_EQ(Settings::get("proj", "projfile"), "epsg");
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(opened, -1);

    // Once chosen, never asked again.
    ASSERT_TRUE(LoadProjections("esri"));
    EXPECT_EQ(ui.records().size(), 1);

    // No opens the Projection tab and leaves WGS 84.
    Settings::remove("proj", "proj");
    Settings::set("proj", "projfile", "esri");
    ui.answerMessage(Answer::No);
    // With no stored projection, answering No opens tab 0, stores 4326 and resets the file from
    // esri back to epsg.
    PromptForDefaultProjection();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Settings::get("proj", "proj"), "4326");
    EXPECT_EQ(Settings::get("proj", "projfile"), "epsg");

    // Not while the Properties dialog is on screen, nor in a quiet task.
    for (bool* reason : {&visible, &unattended}) {
        Settings::remove("proj", "proj");
        visible = unattended = false;
        *reason = true;
        PromptForDefaultProjection();
        EXPECT_EQ(ui.records().size(), 2);
        EXPECT_EQ(Settings::get("proj", "proj"), "");
    }
}

TEST_F(ProjectionChoiceTest, GetProjectionShowsTheNameOnTheStatusLineAndInABox) {
    Settings::set("proj", "proj", "26915");
    ASSERT_TRUE(LoadProjections("epsg"));
    HeadlessTableHost host;
    ShowCurrentProjection(host);
    EXPECT_EQ(host.message, "Projection: NAD83 - UTM zone 15N");
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records()[0].text, "NAD83 - UTM zone 15N");
    EXPECT_EQ(ui.records()[0].title, "Current Projection");
}
