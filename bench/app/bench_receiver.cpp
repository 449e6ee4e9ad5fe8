// Transfers through the main window against the simulated receiver over a
// pseudo-terminal, unthrottled: a 10,000-point track download into the table
// with the projection to NAD83 / UTM 15N included, with the paints the window
// made meanwhile, and an upload of 1,000 waypoints acknowledgement by
// acknowledgement. The peer figure is gpsbabel's download of the same track.
// Then the same track from a unit that mounts as a drive (its Current.gpx),
// against gpsbabel reading that file.
#include "app/DrivePort.h"
#include "app/GpsTableView.h"
#include "app/frmMain.h"
#include "core/ScriptedInteraction.h"
#include "core/Settings.h"
#include "gps/ReceiverSession.h"
#include "sim/SimulatedReceiver.h"
#include "table/GpsTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace trekora;
using namespace trekora::sim;

namespace {

// Runs a nested event loop that a 1 ms timer polls, and quits once done() holds or the timeout has
// passed. The predicate is tested once more on return, so the result says whether the condition
// held, not whether time ran out. Because the loop turns, the session's and simulator's signals
// are delivered while it waits.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The test runs only on timer ticks, so even a condition already true at entry is seen
        // after about a millisecond.
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    // A 1 ms tick keeps the wait's overshoot small next to the transfer times it ends.
    poll.start(1);
    loop.exec();
    return done();
}

// Counts the paint events of every widget of the window.
struct PaintCounter : QObject {
    // main resets this before each download, so it holds the paints of one run only.
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base filter lets the event through, so counting never stops a widget from painting.
        return QObject::eventFilter(watched, event);
    }
};

// Builds 1,000 waypoints with four-digit idents, each 1e-4 degrees further north and east than the
// one before. For example, i = 12 gives W0012 at 45.0012, -92.9988.
SimData thousandWaypoints() {
    SimData d;
    for (int i = 0; i < 1000; ++i) {
        WaypointRecord w;
        w.ident = QStringLiteral("W%1").arg(i, 4, 10, QLatin1Char('0'));
        w.latitude = 45 + i * 1e-4;
        w.longitude = -93 + i * 1e-4;
        w.symbol = 18;
        w.altitude = 250;
        d.waypoints.append(w);
    }
    return d;
}

// Runs gpsbabel on the simulator's pseudo-terminal in Garmin protocol, tracks only (-t), writing
// GPX into dir. The time includes starting the process.
void benchGpsbabel(const SimulatedReceiver& sim, const QString& dir) {
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty()) {
        std::printf("gpsbabel (peer): not installed\n");
        return;
    }
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(gpsbabel,
            {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("garmin"),
             QStringLiteral("-f"), sim.ptyPath(), QStringLiteral("-o"), QStringLiteral("gpx"),
             QStringLiteral("-F"), dir + QStringLiteral("/t.gpx")});
    // The wait ends only once the process has stopped and more than 10 ms have passed.
    waitUntil([&] { return p.state() == QProcess::NotRunning && clock.elapsed() > 10; }, 120000);
    std::printf("gpsbabel (peer), same 10,000-point download without projection: %.3f s\n",
                clock.nsecsElapsed() / 1e9);
}

// A unit's drive below `dir` whose current track log holds `points` points.
QString writeDriveUnit(const QString& dir, int points) {
    // The returned root is what the drive port searches. The track log lies at
    // Garmin/GPX/Current/Current.gpx below it.
    const QString root = dir + QStringLiteral("/GARMIN");
    const QString folder = root + QStringLiteral("/Garmin/GPX/Current");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/Current.gpx"));
    // An empty path comes back if the file cannot be written.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>ACTIVE LOG</name><trkseg>\n");
    // Points step 1e-5 degrees with six decimals. The time is minute i/60%60 and second i%60 in
    // hour 12, so i = 3725 gives 12:02:05, and times repeat every 3,600 points.
    for (int i = 0; i < points; ++i)
        file.write(QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele>"
                                  "<time>2024-05-01T12:%4:%5Z</time></trkpt>\n")
                       .arg(45 + i * 1e-5, 0, 'f', 6)
                       .arg(-93 + i * 1e-5, 0, 'f', 6)
                       .arg(250 + i % 50)
                       .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 60, 2, 10, QLatin1Char('0'))
                       .toUtf8());
    file.write("</trkseg></trk></gpx>\n");
    return root;
}

// Points the drive port at the written unit, takes the first unit found, and times the GPS menu's
// track download three times, keeping the shortest. rows is the table's count after the last run.
void benchDriveUnit(frmMain& window, const QString& dir) {
    constexpr int kPoints = 10000;
    const QString root = writeDriveUnit(dir, kPoints);
    window.drivePort().setSearchRoots({root});
    const QList<gps::DriveUnit> units = window.drivePort().units();
    if (units.isEmpty()) {
        std::printf("drive unit: not found\n");
        return;
    }
    window.drivePort().choose(units.first());
    double best = 1e9;
    int rows = 0;
    QElapsedTimer clock;
    for (int run = 0; run < 3; ++run) {
        clock.start();
        window.mnuTDownload_Click();
        waitUntil([&] { return window.session().transferFinished(); }, 120000);
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        rows = window.table().recordCount();
    }
    std::printf("drive unit: track download of %d points into the table through the GPS menu, "
                "projection included: %.3f s, best of 3\n",
                rows, best);
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty()) {
        std::printf("gpsbabel (peer): not installed\n");
        return;
    }
    QProcess p;
    clock.restart();
    p.start(gpsbabel,
            {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"),
             root + QStringLiteral("/Garmin/GPX/Current/Current.gpx"), QStringLiteral("-o"),
             QStringLiteral("gpx"), QStringLiteral("-F"), dir + QStringLiteral("/drive.gpx")});
    // This blocks rather than turning the event loop, and the figure includes starting gpsbabel.
    p.waitForFinished(120000);
    std::printf("gpsbabel (peer), reading the same Current.gpx and writing it out: %.3f s\n",
                clock.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Settings go to a file in the temporary directory, so the run starts from only the values set
    // here.
    Settings::useFile(dir.filePath(QStringLiteral("trekora.ini")));
    // This is the projection the download figure includes.
    Settings::set("proj", "proj", "26915");
    Settings::set("port", "port", "1");
    ScriptedInteraction interaction;
    setUserInteraction(&interaction);

    // A failed start ends the run with exit code 1 before any window exists.
    SimulatedReceiver sim(SimConfig{}, SimData::longTrack(10000));
    if (!sim.start()) {
        std::printf("the simulated receiver did not start\n");
        return 1;
    }
    // Together with port 1 in the settings, this makes the window's session talk to the simulator.
    sim.assignToPort(1);
    {
        frmMain window(StartOptions{{}, false});
        window.Form_Load();
        window.resize(900, 700);
        window.show();
        PaintCounter counter;
        // Only widgets that exist now get the filter, so widgets created later are not counted.
        for (QWidget* w : window.findChildren<QWidget*>())
            w->installEventFilter(&counter);

        // Each figure is the best of three runs: the machine's other work only
        // ever adds time.
        constexpr int kRuns = 3;
        double download = 1e9, upload = 1e9;
        int paints = 0, rows = 0, uploaded = 0;
        QElapsedTimer clock;
        for (int run = 0; run < kRuns; ++run) {
            // The data is reset each run, so every download fetches the same 10,000 points.
            sim.setData(SimData::longTrack(10000));
            counter.paints = 0;
            clock.start();
            window.mnuTDownload_Click();
            waitUntil([&] { return window.session().transferFinished(); }, 120000);
            const double seconds = clock.nsecsElapsed() / 1e9;
            // Paints and rows are taken from the fastest run, so they match the reported time.
            if (seconds < download) {
                download = seconds;
                paints = counter.paints;
                rows = window.table().recordCount();
            }
        }
        std::printf("track download of %d points into the table, projection included: %.3f s "
                    "(%d paint events meanwhile), best of %d\n",
                    rows, download, paints, kRuns);

        for (int run = 0; run < kRuns; ++run) {
            // First the 1,000 waypoints are downloaded into the table, so the upload has something
            // to send.
            sim.setData(thousandWaypoints());
            window.mnuWDownload_Click();
            waitUntil([&] { return window.session().transferFinished(); }, 120000);
            // The simulator's waypoints are emptied before the upload, so afterwards sim.data()
            // holds only what the upload delivered.
            sim.setData(SimData{});
            // The clock restarts here, so only the upload is timed.
            clock.restart();
            window.mnuWUpload_Click();
            waitUntil([&] { return window.session().transferFinished(); }, 120000);
            upload = std::min(upload, clock.nsecsElapsed() / 1e9);
            uploaded = int(sim.data().waypoints.size());
        }
        std::printf("upload of %d waypoints over a pseudo-terminal, acknowledged one by one: "
                    "%.3f s, best of %d\n",
                    uploaded, upload, kRuns);
        benchDriveUnit(window, dir.path());
    }
    // The last upload left waypoints in the simulator, so the track is put back for gpsbabel to
    // download.
    sim.setData(SimData::longTrack(10000));
    benchGpsbabel(sim, dir.path());
    // The pointer is cleared before interaction goes out of scope.
    setUserInteraction(nullptr);
    return 0;
}
