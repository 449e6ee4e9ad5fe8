// A receiver that mounts as a drive, as the GPS menu's port: the menu lists
// it, choosing it connects, downloads fill the table from its GPX files,
// uploads add a file beside the unit's own, and quiet tasks name it as a
// port device.
#include "MainWindowFixture.h"

#include "app/DrivePort.h"
#include "app/QuietDriver.h"
#include "app/ReceiverConnection.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace trekora;
using test::MainWindowTest;

namespace {

// Builds a one-segment GPX track named `name`, with one point per latitude given, all at longitude
// -93 and with the same elevation and time. The number of points a download yields therefore
// equals the count of latitudes passed in.
QByteArray track(const char* name, std::initializer_list<double> lats) {
    QByteArray text = "<gpx version=\"1.1\"><trk><name>" + QByteArray(name) + "</name><trkseg>";
    for (double lat : lats)
        text += "<trkpt lat=\"" + QByteArray::number(lat) +
                "\" lon=\"-93\"><ele>250</ele>"
                "<time>2024-05-01T12:00:00Z</time></trkpt>";
    return text + "</trkseg></trk></gpx>";
}

// The fixture lays out a unit under a scratch folder and a folder that is no unit. It then drives
// the main window's port menu, downloads, uploads and quiet tasks against them.
class DrivePortTest : public MainWindowTest {
protected:
    // A unit's drive with a current track log, a saved track and a file of
    // waypoints (4 track points, 2 waypoints), and a stick that is no unit.
    void SetUp() override {
        MainWindowTest::SetUp();
        // The folder's last name, ETREX30, is what the port menu and the GPS description show
        // after "Drive: ".
        root = scratchPath("ETREX30");
        gpx = root + "/Garmin/GPX";
        ASSERT_TRUE(QDir().mkpath(gpx + "/Current"));
        ASSERT_TRUE(QDir().mkpath(gpx + "/Archive"));
        // The current log (2) plus the archived track (1) plus Track_B (1) give the 4 track points
        // that the download tests expect.
        put("Current/Current.gpx", track("ACTIVE LOG", {45.0, 45.1}));
        put("Archive/20240501.gpx", track("1 MAY 24", {45.2}));
        put("Track_B.gpx", track("B", {45.3}));
        put("Waypoints_01.gpx",
            "<gpx version=\"1.1\"><wpt lat=\"45\" lon=\"-93\"><name>HOME</name>"
            "</wpt><wpt lat=\"45.5\" lon=\"-93.5\"><name>WORK</name></wpt></gpx>");
        // The stick has folders but no Garmin/GPX folder, so the menu must not list it;
        // connectToUnit relies on finding exactly one entry.
        ASSERT_TRUE(QDir().mkpath(scratchPath("USBSTICK/Music")));
    }
    // Paths are relative to the GPX folder. A failed open stops only this helper, and the ASSERT
    // still fails the test.
    void put(const QString& name, const QByteArray& bytes) {
        QFile file(gpx + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Every file of the unit with its contents' hash and time.
    QMap<QString, QString> unitFiles() const {
        // Keys are full paths. Values join the SHA-1 hex of the contents with the ISO modification
        // time, so a file rewritten with the same bytes still compares as changed.
        QMap<QString, QString> files;
        // The iteration descends into Current and Archive, so the four setup files are all seen.
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.insert(
                path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex() +
                          QFileInfo(path).lastModified().toString(Qt::ISODateWithMs));
        }
        return files;
    }
    QList<QAction*> driveEntries() const {
        // Drive units are told apart from serial ports only by the "Drive: " prefix of the
        // action's text.
        QList<QAction*> entries;
        for (QAction* entry : window->menus().mnuSetPort->actions())
            if (entry->text().startsWith("Drive: "))
                entries << entry;
        return entries;
    }
    // Starts the window with the fixture folders as the mounted volumes and
    // chooses the unit in the port menu.
    void connectToUnit() {
        start();
        // Points the drive search at the two fixture folders. The refresh must then find exactly
        // one unit, the folder with a Garmin/GPX layout.
        window->drivePort().setSearchRoots({root, scratchPath("USBSTICK")});
        window->RefreshPortMenu();
        const QList<QAction*> entries = driveEntries();
        ASSERT_EQ(entries.size(), 1);
        entries.first()->trigger();
    }

    // Runs a quiet task with port 1's device naming the unit.
    void runQuiet(const QString& line) {
        Settings::set("port", "port", "1");
        // The device is given as "drive:" followed by the unit's folder, the form under which a
        // quiet task takes the drive as port 1.
        Settings::set("port", "device1", "drive:" + root);
        ui.setStrict(true);
        connectAtStart = true;
        start({line});
        window->quietDriver().setReportSink({});
        // Waits up to 30 seconds for the quiet driver to finish, processing events meanwhile. The
        // check that follows fails the test if the run left any question to the user unanswered.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->quietDriver().finished(); }, 30000));
        EXPECT_EQ(ui.unanswered(), QStringList());
    }

    QString root, gpx;
};

} // namespace

TEST_F(DrivePortTest, TheMenuListsTheUnitAndChoosingItConnectsWithoutALink) {
    connectToUnit();
    const QList<QAction*> entries = driveEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->text(), "Drive: ETREX30");
    EXPECT_TRUE(entries.first()->isChecked());
    // While the drive is chosen, none of the serial port entries may stay checked.
    for (QAction* port : window->menus().mnuPort)
        EXPECT_FALSE(port->isChecked()) << port->text().toStdString();
    EXPECT_EQ(window->statusPanel(1), "Connected");
    EXPECT_EQ(window->controls().lblGPSDesc1->text(), "Drive: ETREX30");
    // The drive connection never opens the packet link.
    EXPECT_FALSE(window->garmin().isOpen());
    for (const char* name : {"mnuWptDownload", "mnuTrkDownload", "mnuRteDownload"})
        EXPECT_TRUE(window->isControlEnabled(name)) << name;
    // Nothing that needs a packet link is offered.
    for (const char* name : {"mnuStartRT", "mnuScreenShot", "mnuResetGarmin"})
        EXPECT_FALSE(window->isControlEnabled(name)) << name;
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();

    // The unit unplugged: its entry goes, and so does the connection.
    ASSERT_TRUE(QDir().rename(root, scratchPath("gone")));
    // After the folder is renamed away, a refresh finds no unit. That must remove the menu entry,
    // drop the connection and disable the downloads.
    window->RefreshPortMenu();
    EXPECT_TRUE(driveEntries().isEmpty());
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    EXPECT_FALSE(window->isControlEnabled("mnuTrkDownload"));
}

// The unit chosen is chosen again at the next start, found by its mount
// point or, mounted elsewhere, by its name; one that is not there is a
// missing port. Choosing a serial port forgets it.
TEST_F(DrivePortTest, TheChosenUnitIsChosenAgainAtTheNextStart) {
    connectToUnit();
    // Destroying the window ends the first run, so the next window can only find the unit through
    // what that run left in the settings.
    window.reset();
    // Each restart clears the recorded messages and builds a fresh window. It sets the search
    // roots before Form_Load, so loading looks for the remembered unit only in those folders.
    const auto restart = [this](const QStringList& roots) {
        window.reset();
        ui.clear();
        window = std::make_unique<frmMain>(StartOptions{{}, false});
        window->drivePort().setSearchRoots(roots);
        window->Form_Load();
    };
    const QString moved = scratchPath("media2/ETREX30");
    ASSERT_TRUE(QDir().mkpath(scratchPath("media2")));
    // The first pass finds the unit at its old mount point. The second pass, after the folder
    // moves to media2 under the same name, finds it by name alone.
    for (const bool elsewhere : {false, true}) {
        if (elsewhere) {
            ASSERT_TRUE(QDir().rename(root, moved));
        }
        restart({elsewhere ? moved : root, scratchPath("USBSTICK")});
        EXPECT_EQ(window->statusPanel(1), "Connected") << elsewhere;
        EXPECT_EQ(window->controls().lblGPSDesc1->text(), "Drive: ETREX30");
        EXPECT_EQ(window->drivePort().unit().root, elsewhere ? moved : root);
        ASSERT_EQ(driveEntries().size(), 1);
        EXPECT_TRUE(driveEntries().first()->isChecked());
        for (QAction* port : window->menus().mnuPort)
            EXPECT_FALSE(port->isChecked()) << port->text().toStdString();
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
        // A track download after each restart shows the restored connection really reads the unit:
        // 4 points.
        window->mnuTDownload_Click();
        EXPECT_EQ(table().recordCount(), 4);
    }

    // With only the stick searched, the remembered unit is not found, and the start reports it
    // once as a missing port.
    restart({scratchPath("USBSTICK")});
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    EXPECT_EQ(ui.messages(), QStringList{"Drive: ETREX30 does not exist"});
    EXPECT_FALSE(window->garmin().isOpen());

    // Choosing serial port 1 replaces the remembered unit. Even with the moved folder searchable
    // again, the next start does not connect to it and leaves port 1 checked.
    window->connection().mnuPort_Click(1);
    restart({moved});
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    EXPECT_FALSE(ui.messages().contains("Drive: ETREX30 does not exist"));
    EXPECT_TRUE(window->menus().mnuPort[1]->isChecked());
}

TEST_F(DrivePortTest, DownloadsFillTheTableAndCountTheRecords) {
    connectToUnit();
    struct Case {
        void (frmMain::*command)();
        int rows;
        const char* progress;
    };
    const Case cases[] = {
        {&frmMain::mnuTDownload_Click, 4, "Received 4 of 4 track points"},
        {&frmMain::mnuWDownload_Click, 2, "Received 2 of 2 waypoints"},
    };
    // The status line counts towards the total, as over the link.
    QStringList shown;
    // The mirror records every status text shown during the command, so the intermediate progress
    // line can be checked and not just the final one.
    window->setMessageMirror([&shown](const QString& text) { shown << text; });
    for (const Case& c : cases) {
        // Cleared per case, so each command's message list and status texts stand alone.
        ui.clear();
        shown.clear();
        (window.get()->*c.command)();
        EXPECT_EQ(table().recordCount(), c.rows) << c.progress;
        EXPECT_TRUE(shown.contains(c.progress)) << shown.join('|').toStdString();
        // Each download ends with exactly one message box, naming the record count.
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Received %1 records.").arg(c.rows)});
        EXPECT_EQ(window->transferState().outcome, TransferOutcome::Complete) << c.progress;
        EXPECT_FALSE(window->transferProgressVisible());
        EXPECT_TRUE(window->session().transferFinished());
    }
    // Grid row 1 after the waypoint download holds HOME, the first waypoint in Waypoints_01.gpx.
    EXPECT_EQ(table().grid().text(1, table().FindColumn("ident")), "HOME");
}

TEST_F(DrivePortTest, AFullTableKeepsItsRowsAndSaysSoOnce) {
    // 32,767 rows fit; the saved track makes the unit hold 32,769 points.
    QByteArray log = "<gpx version=\"1.1\"><trk><name>LONG</name><trkseg>";
    // Fills the current log with 32,767 points; with the two archived points the unit holds
    // 32,769, two more than fit.
    for (int i = 0; i < 32767; ++i)
        log += "<trkpt lat=\"45\" lon=\"-93\"/>";
    put("Current/Current.gpx", log + "</trkseg></trk></gpx>");
    put("Archive/20240501.gpx", track("1 MAY 24", {45.2, 45.3}));
    // Track_B is removed because its point would make the total 32,770 and change the "of" figure
    // in the message.
    QFile::remove(gpx + "/Track_B.gpx");
    connectToUnit();
    window->mnuTDownload_Click();
    EXPECT_EQ(table().recordCount(), 32767);
    // A table that fills before the unit's points run out counts as a partial transfer, not a
    // complete one.
    EXPECT_EQ(window->transferState().outcome, TransferOutcome::Partial);
    EXPECT_EQ(ui.messages(), (QStringList{"Received 32767 records.",
                                          "Table is Full: 32,767 of 32,769 records kept"}));
}

TEST_F(DrivePortTest, AnUploadAddsAFileAndLeavesTheUnitsOwnAlone) {
    connectToUnit();
    // The waypoints are downloaded first so the upload has rows to send.
    window->mnuWDownload_Click();
    const QMap<QString, QString> before = unitFiles();
    // The four setup files, with their hashes and times, are the baseline that the upload must not
    // disturb.
    ASSERT_EQ(before.size(), 4);
    ASSERT_TRUE(window->isControlEnabled("mnuWptUpload"));
    window->mnuWUpload_Click();
    EXPECT_EQ(window->statusPanel(2), "Transfer Complete. 2 Waypoints uploaded.");
    const QMap<QString, QString> after = unitFiles();
    // Exactly one file is added. Each original keeps both its contents and its modification time,
    // as the comparison below checks.
    ASSERT_EQ(after.size(), 5);
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    // The added file sits directly in the GPX folder under a Trekora_ prefix, beside the unit's
    // own files.
    const QStringList added = QDir(gpx).entryList({"Trekora_*.gpx"}, QDir::Files);
    ASSERT_EQ(added.size(), 1);

    // What went up comes back down with the unit's own waypoints.
    window->mnuWDownload_Click();
    // The unit's 2 waypoints plus the 2 just uploaded come back as 4 rows.
    EXPECT_EQ(table().recordCount(), 4);
}

TEST_F(DrivePortTest, QuietTasksNameTheDriveAsThePortDevice) {
    const QString out = scratchPath("track.txt");
    // The quiet line asks for a track download saved as a line shapefile at `out`; port 1's drive
    // device supplies the data.
    runQuiet("quiet,download,track,line," + out);
    EXPECT_EQ(window->quietDriver().exitStatus(), QuietExit::Done)
        << window->quietDriver().reports().join('|').toStdString();
    EXPECT_EQ(window->statusPanel(2), "Shapefile saved to " + out);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The 4 track points of the fixture unit plus the header give 5 newlines.
    EXPECT_EQ(written.readAll().count('\n'), 5); // the header and 4 points
    // The window is destroyed so that the second quiet task runs in a fresh window started by
    // runQuiet.
    window.reset();

    const QMap<QString, QString> before = unitFiles();
    const QString in = scratchPath("in.gpx");
    QFile input(in);
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write("<gpx version=\"1.1\"><wpt lat=\"44\" lon=\"-92\"><name>CAMP</name></wpt></gpx>");
    input.close();
    runQuiet("quiet,upload,waypoint,-," + in);
    EXPECT_EQ(window->quietDriver().exitStatus(), QuietExit::Done)
        << window->quietDriver().reports().join('|').toStdString();
    EXPECT_EQ(window->statusPanel(2), "Data uploaded to GPS successfully");
    const QMap<QString, QString> after = unitFiles();
    // The upload adds one file and leaves each existing file byte-for-byte and time-for-time as it
    // was.
    EXPECT_EQ(after.size(), before.size() + 1);
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(DrivePortTest, APortDeviceNamingAFolderWithoutAUnitIsRefused) {
    Settings::set("port", "port", "1");
    Settings::set("port", "device1", "drive:" + scratchPath("USBSTICK"));
    start();
    // Opening the port checks the folder named by the device and refuses it before connecting,
    // giving the folder and the reason.
    window->connection().mnuOpen_Click();
    EXPECT_EQ(window->statusPanel(1), "Not Connected");
    EXPECT_EQ(ui.messages(), QStringList{"No GPS unit at " + scratchPath("USBSTICK") +
                                         ": it has no Garmin/GPX folder"});
}
