/*
 * Drives the main window through the shared fixture. Each test stores settings or queues answers
 * on the fake ui, then calls start() or firstStart() to build a fresh window. It then checks the
 * menus, timers, settings and messages the window produced. Menu entries are driven by trigger()
 * and buttons by click(), so the same slots a user reaches are run. Settings written during one
 * start stay in place for the next start in the same test, which lets a test check that a repaired
 * value raises no warning the second time.
 */
#include "MainWindowFixture.h"

#include "app/ApplicationIdentity.h"
#include "app/WindowSizing.h"
#include "app/frmHelp.h"
#include "core/AppPaths.h"
#include "core/Settings.h"
#include "table/FieldSettings.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

using namespace trekora;
using test::MainWindowTest;
using WindowSizing::pixels;

TEST_F(MainWindowTest, FirstStartUsesTheDefaults) {
    ui.answerMessage(Answer::Yes); // the default projection
    // firstStart runs with nothing stored, so every value checked below comes from the window's
    // built-in defaults; the projection and the field lists are also written to Settings.
    firstStart();
    // Exactly one prompt is expected, the projection question; any other start-up warning would
    // fail here.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.records()[0].title, "Set Default Projection");
    EXPECT_EQ(Settings::get("proj", "proj"), "26915");
    // mnuPort is indexed by port number, as stored port "3" ticks mnuPort[3] in the next test, so
    // 1 is the default port.
    EXPECT_EQ(window->portIndex(), 1);
    EXPECT_TRUE(window->menus().mnuPort[1]->isChecked());
    EXPECT_EQ(window->serialSettings(), "9600,N,8,1");
    EXPECT_TRUE(window->menus().mnuBaudRate[1]->isChecked());
    EXPECT_EQ(window->menus().mnuBaudRate[1]->text(), "9600 (Garmin Default)");
    EXPECT_TRUE(window->menus().mnuMeters->isChecked());
    EXPECT_FALSE(window->menus().mnuFeet->isChecked());
    // 10000 ms is the default rate of 10 seconds, the same value the next test uses to repair bad
    // stored rates.
    EXPECT_EQ(window->refreshIntervalMs(), 10000);
    EXPECT_TRUE(window->refreshTimer().isActive());
    EXPECT_EQ(window->projectionCatalogue(), "epsg");
    EXPECT_EQ(table().currentRecordType(), "waypoint");
    EXPECT_TRUE(window->controls().optWpt->isChecked());
    // Every type's field settings are valid after start.
    EXPECT_EQ(Settings::get("fields", "track").count(','), 13);
}

TEST_F(MainWindowTest, StoredSettingsAreReadAndBadOnesCorrected) {
    struct Case {
        // refresh is the text placed in Settings, storedRefresh what start() must leave there, and
        // intervalMs the resulting timer period.
        QString refresh, storedRefresh;
        int intervalMs;
    };
    // Zero, non-numeric and negative rates are replaced by 10 seconds; 0.001 is raised to 1
    // second, a one-second floor; 25 is kept and gives 25000 ms.
    for (const Case& c : {Case{"0", "10", 10000}, Case{"abc", "10", 10000}, Case{"-3", "10", 10000},
                          Case{"0.001", "1", 1000}, Case{"25", "25", 25000}}) {
        Settings::set("app", "refresh", c.refresh);
        Settings::set("port", "port", "3");
        Settings::set("port", "Settings", "4800,N,8,1");
        Settings::set("Units", "Unit", "Feet");
        Settings::set("proj", "projfile", "esri");
        // start() rebuilds the window on each pass, reading the values just stored.
        start();
        EXPECT_EQ(Settings::get("app", "refresh"), c.storedRefresh) << c.refresh.toStdString();
        EXPECT_EQ(window->refreshIntervalMs(), c.intervalMs);
        EXPECT_TRUE(window->menus().mnuPort[3]->isChecked());
        // Stored 4800,N,8,1 ticks baud entry 0, while the default 9600 ticks entry 1 and 38400 is
        // entry 4, as the port-menu test shows.
        EXPECT_TRUE(window->menus().mnuBaudRate[0]->isChecked());
        EXPECT_TRUE(window->menus().mnuFeet->isChecked());
        EXPECT_FALSE(window->unitsMeters());
        EXPECT_EQ(window->projectionCatalogue(), "esri");
    }
    // An unknown serial string ticks no baud entry but is kept; an unknown unit means meters.
    Settings::set("port", "Settings", "1200,E,7,1");
    // Lower-case "feet" is not matched, so the unit text is compared with case, unlike the
    // command-line words.
    Settings::set("Units", "Unit", "feet");
    start();
    EXPECT_EQ(window->serialSettings(), "1200,E,7,1");
    for (QAction* entry : window->menus().mnuBaudRate)
        EXPECT_FALSE(entry->isChecked());
    EXPECT_TRUE(window->unitsMeters());
}

TEST_F(MainWindowTest, HandEditedFieldListsWithWrongOrRepeatedNamesAreReplacedAtStart) {
    // The default lists are captured before start so that the stored values can be compared with
    // them afterwards.
    const QString track = FieldSettings::defaultValue("track");
    const QString route = FieldSettings::defaultValue("route");
    // A repeated field, a misspelt field, and a valid edit (order, case, hiding).
    Settings::set("fields", "waypoint",
                  FieldSettings::defaultValue("waypoint").replace("comment:1", "lat:1"));
    Settings::set("fields", "track", QString(track).replace("time:1", "tiem:1"));
    const QString edited =
        QString(route).replace("lat:1,long:1", "Long:1,lat:1").replace("comment:1", "comment:0");
    Settings::set("fields", "route", edited);
    start();
    // Two messages, one for each bad list, in waypoint then track order; the edited route list
    // raises none.
    ASSERT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(ui.messages()[0], "The stored field list for waypoint records named unknown, "
                                "missing or repeated fields. It has been replaced by the "
                                "default list.");
    EXPECT_TRUE(ui.messages()[1].startsWith("The stored field list for track records"));
    EXPECT_EQ(Settings::get("fields", "waypoint"), FieldSettings::defaultValue("waypoint"));
    // The misspelt track list was replaced by the default captured before start.
    EXPECT_EQ(Settings::get("fields", "track"), track);
    EXPECT_EQ(Settings::get("fields", "route"), edited);
    // The repaired list shows every waypoint column once.
    window->controls().cmdAddRec->click();
    EXPECT_EQ(table().GetFieldList("waypoint", true), GetFieldList("waypoint"));

    // The recorded messages are cleared before a second start, so an empty list proves the
    // repaired values no longer warn.
    ui.clear();
    start();
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(MainWindowTest, CommandLineWordsAreReadWithoutRegardToCase) {
    // The arguments are joined with single spaces into commandLine; QUIET in capitals still turns
    // quiet mode on.
    start({"QUIET", "download"});
    EXPECT_TRUE(window->quietMode());
    EXPECT_FALSE(window->minimizeMode());
    EXPECT_EQ(window->commandLine(), "QUIET download");
    start({"Minimize"});
    EXPECT_TRUE(window->minimizeMode());
    // An unrecognised word leaves both modes off; minimize mode from the previous start does not
    // carry over, because start() builds a new window.
    start({"--simulate"});
    EXPECT_FALSE(window->quietMode());
    EXPECT_FALSE(window->minimizeMode());
}

TEST_F(MainWindowTest, WindowStartsCollapsedAndTheFirstRecordShowsTheTable) {
    start();
    // With no host program found, the title ends after the first name and a trailing space.
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin ");
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    EXPECT_FALSE(window->tableShown());
    EXPECT_EQ(window->controls().cmdAdvanced->text(), ">>> Data Table >>>");
    // The collapsed size is 7700 by 1900 twips converted by pixels(); the grid stays hidden until
    // the table is opened.
    EXPECT_EQ(window->size(), QSize(pixels(7700), pixels(1900)));
    EXPECT_TRUE(window->controls().MSFlexGrid1->isHidden());

    // Adding the first record expands the window to 5500 twips high, flips the arrows on the
    // button and unhides the grid.
    window->controls().cmdAddRec->click();
    EXPECT_TRUE(window->tableShown());
    EXPECT_EQ(window->controls().cmdAdvanced->text(), "<<< Data Table <<<");
    EXPECT_FALSE(window->controls().MSFlexGrid1->isHidden());
    EXPECT_EQ(window->size(), QSize(pixels(7700), pixels(5500)));
    const DataGrid& grid = table().grid();
    // DataGrid counts rows and columns from 1, while the Qt model shown by MSFlexGrid1 starts at
    // 0: grid row 1, column 1 is model row 0, column 0, headed "type".
    EXPECT_EQ(grid.text(1, 1), "WAYPOINT");
    EXPECT_EQ(grid.text(1, 2), "w1");
    // The symbol column is looked up by name, since its position follows the field list.
    EXPECT_EQ(grid.text(1, table().FindColumn("symbol")), "18");
    EXPECT_EQ(window->controls().MSFlexGrid1->model()->rowCount(), 1);
    EXPECT_EQ(window->controls().MSFlexGrid1->model()->headerData(0, Qt::Horizontal).toString(),
              "type");
    // Panel 2 reports the record count and panel 3 the selection out of that count.
    EXPECT_EQ(window->statusPanel(2), "Loaded 1 records");
    EXPECT_EQ(window->statusPanel(3), "0 of 1 Selected");
}

TEST_F(MainWindowTest, ResizeSnapsToTheMinimumWhileTheTableIsShown) {
    start();
    window->show(); // resize events reach shown windows only
    // While the table is hidden, a request for a larger size is undone.
    window->resize(pixels(9000), pixels(6000));
    EXPECT_EQ(window->size(), QSize(pixels(7700), pixels(1900))); // hidden: fixed
    // Calling the slot directly opens the table without adding a record.
    window->cmdAdvanced_Click();
    // A request smaller than 7700 by 5500 twips snaps back to that minimum; a larger one is kept
    // as asked.
    window->resize(pixels(5000), pixels(4000));
    EXPECT_EQ(window->size(), QSize(pixels(7700), pixels(5500)));
    window->resize(pixels(9000), pixels(6000));
    EXPECT_EQ(window->size(), QSize(pixels(9000), pixels(6000)));
    // The grid keeps its margins and the table button sits 2300 twips from the right.
    EXPECT_EQ(window->controls().MSFlexGrid1->size(),
              QSize(pixels(9000) - pixels(875), pixels(6000) - pixels(2400)));
    EXPECT_EQ(window->controls().cmdAdvanced->x(), pixels(9000) - pixels(2300));
    window->cmdAdvanced_Click();
    // Closing the table returns to the fixed collapsed size, whatever size the expanded window
    // had.
    EXPECT_EQ(window->size(), QSize(pixels(7700), pixels(1900)));
}

TEST_F(MainWindowTest, TitleAndHostMenusFollowTheRunningPrograms) {
    start();
    EXPECT_FALSE(window->menus().mnuAVLoad->menuAction()->isVisible());
    EXPECT_FALSE(window->menus().mnuArcMapSave->menuAction()->isVisible());
    // The probe replaces the real check for running programs and reports two hosts present.
    window->setHostProbe([] {
        HostPresence hosts;
        hosts.arcMap = true;
        hosts.arcView = true;
        return hosts;
    });
    // The refresh command runs the probe at once instead of waiting for the timer; the title and
    // the host load and save menus are rebuilt from its result.
    window->menus().mnuRefreshApps->trigger();
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin / Arcview / Map ");
    EXPECT_TRUE(window->menus().mnuAVLoad->menuAction()->isVisible());
    EXPECT_TRUE(window->menus().mnuAVSave->menuAction()->isVisible());
    EXPECT_TRUE(window->menus().mnuArcMapSave->menuAction()->isVisible());
    // Hosts the probe reports absent keep their menus hidden.
    EXPECT_FALSE(window->menus().mnuLVLoad->menuAction()->isVisible());
    EXPECT_FALSE(window->menus().mnuAESave->menuAction()->isVisible());

    // Brace initialisation sets all four flags; the title then names each host in a fixed order,
    // each after " / ", with a trailing space.
    HostPresence all{true, true, true, true};
    EXPECT_EQ(all.windowTitle(), "Orvane - Garmin / Arcview / Landview / ArcExplorer / Map ");

    // The platform appends a display name, once one is set, to every window
    // title; the program sets none, so the title is shown as it is.
    const QString testName = QCoreApplication::applicationName();
    // The test's own application name is saved first and restored afterwards, because
    // nameDesktopApplication changes process-wide names that later tests also see.
    nameDesktopApplication();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QCoreApplication::setApplicationName(testName);
}

TEST_F(MainWindowTest, SetAppRefreshRateAsksAndStoresTheRate) {
    start();
    struct Case {
        // An empty optional is an answer with no text at all, which, like an empty string, leaves
        // the stored rate as it was.
        std::optional<QString> answer;
        QString stored;
        int intervalMs;
    };
    const QString prompt = "Trekora periodically checks to see if particular GIS programs are "
                           "running.  Enter the Rate (in Seconds) at which you'd like it to check.";
    // The cases run in order on one window, so each default text is the rate the previous case
    // stored. Empty and absent answers keep 30, text and negatives reset to 10, 0.001 rises to the
    // one-second floor, and 2.5 gives 2500 ms.
    for (const Case& c : {Case{QString("30"), "30", 30000}, Case{QString(""), "30", 30000},
                          Case{std::nullopt, "30", 30000}, Case{QString("abc"), "10", 10000},
                          Case{QString("-4"), "10", 10000}, Case{QString("0.001"), "1", 1000},
                          Case{QString("2.5"), "2.5", 2500}}) {
        // Read before the prompt, so the check below can confirm that the current rate is offered
        // as the default text.
        const QString before = Settings::get("app", "refresh");
        // Clearing the recorder leaves this prompt as the only record.
        ui.clear();
        ui.answerInput(c.answer);
        window->menus().mnuSetRefreshRate->trigger();
        ASSERT_EQ(ui.records().size(), 1);
        EXPECT_EQ(ui.records()[0].text, prompt);
        EXPECT_EQ(ui.records()[0].title, "Set App Refresh Rate");
        EXPECT_EQ(ui.records()[0].defaultText, before);
        EXPECT_EQ(Settings::get("app", "refresh"), c.stored);
        EXPECT_EQ(window->refreshIntervalMs(), c.intervalMs);
    }
}

TEST_F(MainWindowTest, UnitsMenuTicksOneEntryAndStoresIt) {
    start();
    // Triggering one unit unticks the other, and the choice is stored with a capital letter, the
    // only form start() accepts.
    window->menus().mnuFeet->trigger();
    EXPECT_TRUE(window->menus().mnuFeet->isChecked());
    EXPECT_FALSE(window->menus().mnuMeters->isChecked());
    EXPECT_EQ(Settings::get("Units", "Unit"), "Feet");
    window->menus().mnuMeters->trigger();
    EXPECT_TRUE(window->unitsMeters());
    EXPECT_EQ(Settings::get("Units", "Unit"), "Meters");
}

TEST_F(MainWindowTest, HelpOpensTheManualOrWarnsWhereItLooked) {
    start();
    QUrl opened;
    // The injected opener records the URL instead of launching a browser, and it reports success.
    window->setUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    // The scratch data folder has no manual, so the window warns with the path it tried and opens
    // nothing.
    AppPaths::setDataDir(scratchPath("data"));
    window->menus().mnuHelpIndex->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0], "Garmin documentation could not be found at " +
                                    scratchPath("data") + "/manual.  Go to \n" +
                                    "https://trekora.org/manual/\nfor more information");

    // With the source tree's data folder, manual/index.html is passed to the opener as a local
    // file URL; no message is added and no help window is made.
    AppPaths::setDataDir(QStringLiteral(TREKORA_SOURCE_DIR "/data"));
    window->menus().mnuHelpIndex->trigger();
    EXPECT_EQ(opened, QUrl::fromLocalFile(TREKORA_SOURCE_DIR "/data/manual/index.html"));
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(window->helpWindow(), nullptr);

    // No browser on the desktop: the program's own help window shows the manual.
    window->setUrlOpener([](const QUrl&) { return false; });
    // When the opener returns false, the window falls back to its help window and loads the same
    // URL into txtManual without adding a warning.
    window->menus().mnuHelpIndex->trigger();
    ASSERT_NE(window->helpWindow(), nullptr);
    EXPECT_TRUE(window->helpWindow()->isVisible());
    EXPECT_EQ(window->helpWindow()->txtManual->source(), opened);
    EXPECT_TRUE(window->helpWindow()->txtManual->toPlainText().contains("Getting started"));
    EXPECT_EQ(ui.messages().size(), 1);
}

TEST_F(MainWindowTest, MenusHaveMnemonicsAndTheUsualShortcuts) {
    start();
    // Every entry of the bar and of each menu has its own access key.
    std::function<void(const QList<QAction*>&, const QString&)> check =
        [&](const QList<QAction*>& entries, const QString& where) {
            QSet<QChar> keys;
            for (QAction* entry : entries) {
                // Separators and hidden entries are skipped, so host menus that are off at start
                // are not checked.
                if (entry->isSeparator() || !entry->isVisible())
                    continue;
                const QString text = entry->text();
                const qsizetype amp = text.indexOf('&');
                // Entries of the port and baud menus need no ampersand, but any submenu below them
                // is still walked.
                if (where != "mnuSetPort" && where != "mnuBaud") {
                    EXPECT_GE(amp, 0) << where.toStdString() << ": " << text.toStdString();
                    if (amp >= 0) {
                        // The character after the ampersand is lowered so that &F and &f count as
                        // the same key.
                        const QChar key = text.at(amp + 1).toLower();
                        EXPECT_FALSE(keys.contains(key))
                            << where.toStdString() << ": " << text.toStdString();
                        keys.insert(key);
                    }
                }
                if (QMenu* sub = entry->menu())
                    check(sub->actions(), sub->objectName());
            }
        };
    check(window->menuBar()->actions(), "the menu bar");

    const MainMenus& m = window->menus();
    struct Case {
        QAction* entry;
        QKeySequence key;
    };
    // Each entry must use the standard key sequence, so its shortcut follows the platform's
    // convention.
    for (const Case& c :
         {Case{m.mnuCopy, QKeySequence::Copy}, Case{m.mnuPaste, QKeySequence::Paste},
          Case{m.mnuDelete, QKeySequence::Delete}, Case{m.mnuFileL, QKeySequence::Open},
          Case{m.mnuAFile, QKeySequence::Save}, Case{m.mnuExit, QKeySequence::Quit},
          Case{m.mnuHelpIndex, QKeySequence::HelpContents}})
        EXPECT_EQ(c.entry->shortcut(), c.key) << c.entry->text().toStdString();
}

TEST_F(MainWindowTest, PortMenuShowsTheMappedDevices) {
    // Port 2 maps to a path that does not exist and port 3 to /dev/null; the menu shows each
    // device and disables an entry whose device is missing.
    Settings::set("port", "device2", scratchPath("missing-tty"));
    Settings::set("port", "device3", "/dev/null");
    start();
    // Port 0 has no stored device and stays enabled.
    EXPECT_TRUE(window->menus().mnuPort[0]->isEnabled());
    EXPECT_EQ(window->menus().mnuPort[2]->text(), "Port 2 (" + scratchPath("missing-tty") + ")");
    EXPECT_FALSE(window->menus().mnuPort[2]->isEnabled());
    EXPECT_EQ(window->menus().mnuPort[3]->text(), "Port 3 (/dev/null)");
    EXPECT_TRUE(window->menus().mnuPort[3]->isEnabled());

    // Choosing a port stores its number; baud entry 4 stores its rate with N,8,1 appended.
    window->menus().mnuPort[3]->trigger();
    EXPECT_EQ(Settings::get("port", "port"), "3");
    window->menus().mnuBaudRate[4]->trigger();
    EXPECT_EQ(Settings::get("port", "Settings"), "38400,N,8,1");
}

TEST_F(MainWindowTest, ExitStoresTheDialogFolderAndStopsTheTimer) {
    start();
    window->setDialogFolder(scratchPath("fieldwork"));
    // Closing the window runs the exit path, which writes the dialog folder to drive/drive and
    // stops the refresh timer.
    window->close();
    EXPECT_EQ(Settings::get("drive", "drive"), scratchPath("fieldwork"));
    EXPECT_FALSE(window->refreshTimer().isActive());
}
