// Quiet tasks against the simulated receiver: the exit status says how the
// task went, failures are reported, and no task ever needs an answer.
#include "MainWindowFixture.h"

#include "app/QuietDriver.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "shapes/CFileName.h"
#include "shapes/CPoint.h"
#include "shapes/CShapeFile.h"
#include "sim/SimulatedReceiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace trekora;
using namespace trekora::sim;
using test::MainWindowTest;

namespace {

// A unit without track protocols.
constexpr const char* kNoTracks =
    "P000 L001 A010 A100 D108 A201 D202 D108 D210 A600 D600 A700 D700 A800 D800";

// Builds receiver data of count waypoints, each 0.01 degrees north of the last from 45 N 93 W,
// plus one five-point track whose first point starts a segment. For example, waypoints(24) ends
// with W23 at 45.23 N.
SimData waypoints(int count) {
    SimData d;
    for (int i = 0; i < count; ++i) {
        WaypointRecord w;
        w.ident = QStringLiteral("W%1").arg(i);
        w.latitude = 45 + i * 0.01;
        w.longitude = -93;
        w.symbol = 18;
        d.waypoints.append(w);
    }
    SimTrack track;
    track.header.ident = QStringLiteral("ACTIVE LOG");
    for (int i = 0; i < 5; ++i) {
        TrackRecord t;
        t.latitude = 45 + i * 0.001;
        t.longitude = -93;
        t.new_segment = i == 0;
        t.time = QStringLiteral("489409200");
        track.points.append(t);
    }
    d.tracks.append(track);
    return d;
}

class QuietModeTest : public MainWindowTest {
protected:
    void TearDown() override {
        // No quiet task may ever wait for an answer.
        EXPECT_EQ(ui.unanswered(), QStringList());
        MainWindowTest::TearDown();
        sim.reset();
    }

    // Runs `line` (with %1 standing for the scratch folder) to its end.
    void runQuiet(const QString& line, SimConfig config = {}, const SimData& data = waypoints(24)) {
        // A short acknowledgement timeout and two retries, set on both the simulator and the
        // program's link below, keep cases such as a mute or vanished receiver from running long.
        config.ackTimeoutMs = 250;
        config.retries = 2;
        sim = std::make_unique<SimulatedReceiver>(config, data);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        sim->assignToPort(1);
        Settings::set("port", "port", "1");
        ui.setStrict(true);
        // A directory named folder.shp is made so that the case writing to that name finds a
        // directory in the way and must fail.
        QDir().mkpath(scratchPath("folder.shp"));
        connectAtStart = true;
        if (firstUse)
            firstStart({line.arg(scratchFolder())});
        else
            start({line.arg(scratchFolder())});
        GarminLink::Timing timing;
        timing.ackTimeoutMs = 250;
        timing.retries = 2;
        timing.transferStallMs = 1500;
        window->garmin().setTiming(timing);
        window->quietDriver().setReportSink({});
        // Waits up to 30 seconds for the quiet task to finish. If it never does, the assertion
        // fails the test instead of hanging.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->quietDriver().finished(); }, 30000));
    }

    // The absolute directory of any scratch path is the folder that replaces %1 in each command
    // line.
    QString scratchFolder() const { return QFileInfo(scratchPath("x")).absolutePath(); }
    QuietExit exitStatus() const { return window->quietDriver().exitStatus(); }
    // Reports are joined with | so that one string can be searched and printed beside a failed
    // expectation.
    QString reports() const { return window->quietDriver().reports().join(QLatin1Char('|')); }

    void writeFile(const QString& name, const QByteArray& contents) {
        QFile file(scratchPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    std::unique_ptr<SimulatedReceiver> sim;
    bool firstUse = false; // no projection chosen yet
};

// One quiet command line, with the exit status it must end with, the file it must leave, and the
// simulator's fault, protocol list and NMEA mode.
struct Case {
    const char* line;
    QuietExit status;
    const char* output; // the file the task leaves, or nullptr for none
    Fault fault = Fault::None;
    const char* protocols = nullptr;
    bool nmea = false;
};

// Statuses are compared through these names so that EXPECT_STREQ prints a readable word on a
// mismatch. Any value outside the four cases becomes ?.
const char* name(QuietExit status) {
    switch (status) {
    case QuietExit::Done:
        return "done";
    case QuietExit::Failed:
        return "failed";
    case QuietExit::Usage:
        return "usage";
    case QuietExit::Partial:
        return "partial";
    }
    return "?";
}

} // namespace

TEST_F(QuietModeTest, EveryDownloadEndsWithAnHonestStatus) {
    // The Usage cases are a wrong data type, a capitalised type, a wrong shape kind, a space after
    // a comma and an unknown action, so the line is matched exactly. The Failed cases are an
    // unsupported extension, a directory in the way, a missing folder, a transfer stopped midway,
    // a receiver that vanishes and one in NMEA mode.
    const Case cases[] = {
        {"quiet,download,waypoint,point,%1/w.shp,26915", QuietExit::Done, "w.shp"},
        {"quiet,download,track,line,%1/t.txt", QuietExit::Done, "t.txt"},
        {"quiet,download,waypoint,line,%1/w.dbf", QuietExit::Done, "w.dbf"},
        {"quiet,download,waypoint,point,%1/c.txt", QuietExit::Partial, "c.txt", Fault::WrongCount},
        {"quiet,download,route,point,%1/r.txt", QuietExit::Usage, nullptr},
        {"quiet,download,Waypoint,point,%1/r.txt", QuietExit::Usage, nullptr},
        {"quiet,download,waypoint,square,%1/s.shp", QuietExit::Usage, nullptr},
        {"quiet, download,waypoint,point,%1/s.shp", QuietExit::Usage, nullptr},
        {"quiet,fetch,waypoint,point,%1/s.shp", QuietExit::Usage, nullptr},
        {"quiet,download,waypoint,point,%1/w.csv", QuietExit::Failed, nullptr},
        {"quiet,download,waypoint,point,%1/folder.shp", QuietExit::Failed, nullptr},
        {"quiet,download,waypoint,point,%1/gone/w.shp", QuietExit::Failed, nullptr},
        {"quiet,download,waypoint,point,%1/m.txt", QuietExit::Failed, nullptr,
         Fault::StopMidTransfer},
        {"quiet,download,waypoint,point,%1/v.txt", QuietExit::Failed, nullptr, Fault::Vanish},
        {"quiet,download,waypoint,point,%1/n.txt", QuietExit::Failed, nullptr, Fault::None, nullptr,
         true},
    };
    // Each case builds a fresh window and simulator and deletes the non-.ini files it left. The
    // next case's folder listing therefore shows only its own output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SimConfig config;
        config.fault = c.fault;
        config.nmea = c.nmea;
        runQuiet(QString::fromLatin1(c.line), config);
        EXPECT_STREQ(name(exitStatus()), name(c.status)) << reports().toStdString();
        const QStringList left = QDir(scratchFolder()).entryList(QDir::Files);
        if (c.output) {
            EXPECT_TRUE(left.contains(QString::fromLatin1(c.output)))
                << left.join(' ').toStdString();
        } else {
            // With no output expected, filtering the listing for .ini must give back the whole
            // list, so every file left is a .ini file.
            EXPECT_EQ(left.filter(QStringLiteral(".ini")), left);
        }
        // A failure always says why.
        if (c.status != QuietExit::Done) {
            EXPECT_FALSE(reports().isEmpty());
        }
        EXPECT_FALSE(reports().contains(QLatin1Char('\r')));
        window.reset();
        sim.reset();
        for (const QString& file : left)
            if (!file.endsWith(QLatin1String(".ini")))
                QFile::remove(scratchPath(file));
    }
}

TEST_F(QuietModeTest, PointsThatCannotBeProjectedAreNamedAndMakeTheDownloadPartial) {
    // The third waypoint lies on the equator 90 degrees from UTM zone 15's
    // meridian, where the projection has no answer (cs2cs prints "* *").
    SimData data = waypoints(4);
    data.waypoints[2].latitude = 0;
    data.waypoints[2].longitude = -3;
    for (const char* file : {"p.shp", "p.txt"}) {
        SCOPED_TRACE(file);
        runQuiet(QStringLiteral("quiet,download,waypoint,point,%1/") + file +
                     QStringLiteral(",26915"),
                 {}, data);
        EXPECT_STREQ(name(exitStatus()), name(QuietExit::Partial)) << reports().toStdString();
        // The receiver's own values, as the table holds them.
        EXPECT_TRUE(
            reports().contains("1 rows could not be projected: row 3 (-2.99999999, .00000000)"))
            << reports().toStdString();
        window.reset();
        sim.reset();
    }
    // The shapefile holds the three placed points and no made-up fourth.
    CShapeFile shapes;
    shapes.SetFileSpec(CFileName(scratchPath("p.shp")), 0, 0, false);
    ASSERT_EQ(shapes.Count(), 3);
    // Shapes are numbered from 1. Each must have a northing above 4,900,000, which a point written
    // at 0,0 would not.
    for (int i = 1; i <= 3; ++i) {
        const auto point = std::dynamic_pointer_cast<CPoint>(shapes.Item(i));
        ASSERT_TRUE(point);
        EXPECT_GT(point->Y(), 4900000) << i;
    }
    // The text file keeps the record, without projected coordinates.
    QFile text(scratchPath("p.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = text.readAll().split('\n');
    ASSERT_GE(lines.size(), 5);
    // lines[0] is the header, so lines[3] is W2. Its fields after the coordinates are blank.
    EXPECT_TRUE(lines[3].startsWith("WAYPOINT;W2;.00000000;-2.99999999; ; ;"))
        << lines[3].constData();
}

TEST_F(QuietModeTest, EveryUploadEndsWithAnHonestStatus) {
    // Each case pairs a command with the text written as in.txt and with the number of waypoints
    // plus track points the simulator must hold afterwards.
    struct Upload {
        Case c;
        QByteArray file;
        int stored; // records the unit holds afterwards
    };
    const QByteArray track = "type;ident;lat;long;y_proj;x_proj;new_seg;altitude\r\n"
                             "TRACK;T;45.1;-93.1;0;0;True;10\r\nTRACK;T;45.2;-93.2;0;0;False;20\r\n"
                             "TRACK;T;45.3;-93.3;0;0;True;30\r\n";
    // The third file has a latitude of 91, so only A and C are stored and the status is Partial.
    // The fourth has no coordinates and fails with nothing stored. The .gpx case names a file that
    // is never written, since the loop always writes in.txt.
    const Upload uploads[] = {
        {{"quiet,upload,track,x,%1/in.txt", QuietExit::Done, nullptr}, track, 3},
        // Fields that differ from the table's: the suggestions are taken, no dialog.
        {{"quiet,upload,waypoint,x,%1/in.txt", QuietExit::Done, nullptr},
         "ident;lat;long;note\r\nA;45.1;-93.1;x\r\nB;45.2;-93.2;y\r\n",
         2},
        {{"quiet,upload,waypoint,x,%1/in.txt", QuietExit::Partial, nullptr},
         "type;ident;lat;long;y_proj;x_proj\r\nWAYPOINT;A;45;-93;0;0\r\n"
         "WAYPOINT;B;91;-93;0;0\r\nWAYPOINT;C;45;-93;0;0\r\n",
         2},
        {{"quiet,upload,waypoint,x,%1/in.txt", QuietExit::Failed, nullptr},
         "type;ident;lat;long;y_proj;x_proj\r\nWAYPOINT;A;;;0;0\r\n",
         0},
        {{"quiet,upload,track,x,%1/in.txt", QuietExit::Failed, nullptr, Fault::None, kNoTracks},
         track,
         0},
        {{"quiet,upload,track,x,%1/in.txt", QuietExit::Failed, nullptr, Fault::Mute}, track, 0},
        {{"quiet,upload,track,x,%1/in.gpx", QuietExit::Failed, nullptr}, track, 0},
    };
    for (const Upload& u : uploads) {
        SCOPED_TRACE(u.c.line);
        SCOPED_TRACE(u.file.constData());
        writeFile(QStringLiteral("in.txt"), u.file);
        SimConfig config;
        config.fault = u.c.fault;
        if (u.c.protocols)
            config.protocols = QString::fromLatin1(u.c.protocols);
        // An empty SimData starts the receiver with nothing, so the stored count is exactly what
        // the upload sent.
        runQuiet(QString::fromLatin1(u.c.line), config, SimData{});
        EXPECT_STREQ(name(exitStatus()), name(u.c.status)) << reports().toStdString();
        EXPECT_EQ(sim->data().waypoints.size() + sim->data().trackPointCount(), u.stored);
        if (u.c.status != QuietExit::Done) {
            EXPECT_FALSE(reports().isEmpty());
        }
        window.reset();
        sim.reset();
    }
}

TEST_F(QuietModeTest, ATrackUploadAnnouncesItsHeaderToo) {
    writeFile(QStringLiteral("in.txt"), "type;ident;lat;long;y_proj;x_proj;new_seg\r\n"
                                        "TRACK;T;45.1;-93.1;0;0;True\r\n"
                                        "TRACK;T;45.2;-93.2;0;0;False\r\n");
    runQuiet(QStringLiteral("quiet,upload,track,x,%1/in.txt"), {}, SimData{});
    ASSERT_EQ(exitStatus(), QuietExit::Done) << reports().toStdString();
    // One header and two points follow the count.
    EXPECT_EQ(sim->uploadReceived(), 3);
    // The announced count equals the three records received, so the count sent ahead of the
    // records included the header.
    EXPECT_EQ(sim->uploadAnnounced(), 3);
}

TEST_F(QuietModeTest, AnEmptyReceiverGivesEmptyFiles) {
    runQuiet(QStringLiteral("quiet,download,waypoint,point,%1/e.txt"), {}, SimData{});
    EXPECT_EQ(exitStatus(), QuietExit::Done) << reports().toStdString();
    QFile file(scratchPath("e.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The header line and nothing after it.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("type;ident;lat;long"));
    EXPECT_TRUE(lines[1].isEmpty());
    window.reset();
    sim.reset();

    runQuiet(QStringLiteral("quiet,download,waypoint,point,%1/e.shp"), {}, SimData{});
    EXPECT_EQ(exitStatus(), QuietExit::Done) << reports().toStdString();
    // A shapefile of no records: the 100-byte header alone.
    EXPECT_EQ(QFileInfo(scratchPath("e.shp")).size(), 100);
    EXPECT_EQ(QFileInfo(scratchPath("e.shx")).size(), 100);
}

TEST_F(QuietModeTest, WithoutADisplayAShortOrWrongLineIsAUsageError) {
    // Runs the program as a child process with every display variable removed and a private config
    // folder. Leak detection is turned off so that a sanitizer leak report cannot alter the exit
    // code or the error text checked below.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_CONFIG_HOME", scratchPath("config"));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    for (const char* line : {"quiet,download,waypoint,point", "quiet,get,waypoint,point,x.shp"}) {
        SCOPED_TRACE(line);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TREKORA_BIN_DIR "/trekora"), {QString::fromLatin1(line)});
        ASSERT_TRUE(program.waitForFinished(60000));
        // Exit code 2 is expected both for a line missing its file name and for an unknown action.
        EXPECT_EQ(program.exitCode(), 2);
        const QByteArray error = program.readAllStandardError();
        EXPECT_TRUE(error.contains("usage") || error.contains("unknown quiet action"))
            << error.constData();
        EXPECT_FALSE(error.contains('\r'));
    }
}

TEST_F(QuietModeTest, AFirstStartAsksNothingAndStoresNothing) {
    // firstUse makes runQuiet call firstStart. The task must still end Done, with no first-use
    // projection prompt and no projection stored.
    firstUse = true;
    runQuiet(QStringLiteral("quiet,download,waypoint,point,%1/f.txt"));
    EXPECT_EQ(exitStatus(), QuietExit::Done) << reports().toStdString();
    EXPECT_EQ(Settings::get("proj", "proj"), QString());
}
