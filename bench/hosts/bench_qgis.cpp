// QGIS as the map host, through the program's plugin, in one run:
// - the live position: 1,000 RT_SendPoint calls of the map bridge (project
//   the position, move and turn the arrow, repaint the live layer), each a
//   round trip to QGIS; against QGIS doing the same arrow update alone,
//   without the socket;
// - Save To → Map → Shapefile Layer of 32,767 waypoints: the shapefile
//   written, opened, indexed and added in QGIS, until QGIS has drawn it;
//   against ogr2ogr writing the same points as a shapefile plus QGIS adding
//   and drawing that file itself.
// QGIS runs without its window (tests/qgis/qgis_host_driver.py under the
// system Python).
#include "hosts/CArcMap.h"
#include "hosts/QgisHost.h"
#include "io/FieldMapping.h"
#include "io/IoContext.h"
#include "io/ShapefileExport.h"
#include "support/QuietBridgeHost.h"
#include "support/Utm15Prj.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using namespace trekora;

using test::kUtm15Prj;

// Stands in for the main window: the map bridge and the shapefile export run against its table and
// I/O context, with no dialog and no event loop.
class BenchHost : public bench::QuietBridgeHost {
public:
    IoContext& io() override { return m_io; }
    // Any message the bridge would show goes to stderr and is answered Ok, so nothing waits for a
    // user in the middle of a timing.
    Answer tell(const QString& text, const QString&, Buttons, Icon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Answer::Ok;
    }
    void letEventsRun() override {}

    // Public so that benchSaveLayer can fill the table directly before the export.
    HeadlessTableHost tableHost;
    GpsTable table{tableHost};

private:
    AcceptingFieldChooser m_chooser;
    // The second callback is handed a shapefile path without its extension and writes kUtm15Prj
    // beside it as base + ".prj"; if that file cannot be opened, the layer is left without one and
    // nothing is reported.
    IoContext m_io{table,
                   m_chooser,
                   [](bool) { return true; },
                   [](const QString& base, bool) {
                       QFile prj(base + QStringLiteral(".prj"));
                       if (prj.open(QIODevice::WriteOnly))
                           prj.write(kUtm15Prj);
                   },
                   {}};
};

double msSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Takes its own copy and sorts it, then takes the element at floor(p × (n − 1)): for 1,000 times,
// p 0.5 gives index 499 and p 0.99 gives index 989. The vector must not be empty.
double percentile(std::vector<double> sorted, double p) {
    std::sort(sorted.begin(), sorted.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

// Starts the headless QGIS driver under the system Python with the plugin's data folder, the
// socket name and the project CRS. It returns true only when the first complete line the driver
// prints is READY. Each wait for output lasts up to 60 s; a timeout or an exit without a line
// gives false.
bool startQgis(QProcess& process, const QString& socket) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(TREKORA_SOURCE_DIR "/tests/qgis/qgis_host_driver.py"),
                   QStringLiteral(TREKORA_SOURCE_DIR "/data/qgis"), socket,
                   QStringLiteral("EPSG:32615")});
    // Partial output does not count: the loop waits again until a whole line has arrived.
    while (process.waitForReadyRead(60000))
        if (process.canReadLine())
            return process.readLine().trimmed() == "READY";
    return false;
}

// One bare request and its answer: the floor under every operation.
void benchRoundTrip(hosts::QgisHost& host) {
    // The rotation value itself is discarded; only the time of the request and its answer is kept.
    std::vector<double> times;
    for (int i = 0; i < 1000; ++i) {
        QElapsedTimer timer;
        timer.start();
        host.rotation();
        times.push_back(msSince(timer));
    }
    std::printf("One request to QGIS and its answer (rotation): p50 %.3f ms, p99 %.3f ms\n",
                percentile(times, 0.5), percentile(times, 0.99));
}

// Sets the view extent before the first point, then times each RT_SendPoint on its own. Afterwards
// QGIS's own per-position times for the same count come back as a JSON array to set against them.
void benchLive(hosts::QgisHost& host, BenchHost& app) {
    constexpr int kPositions = 1000;
    hosts::CArcMap bridge(host, app);
    host.setExtent({495000, 4978000, 505000, 4988000});
    std::vector<double> times;
    times.reserve(kPositions);
    for (int i = 0; i < kPositions; ++i) {
        realtime::LivePoint p;
        // Each position moves 1e-5 degrees in both axes and turns the arrow by 7 degrees, wrapping
        // at 360: i = 52 gives azimuth 364 % 360 = 4.
        p.longitude = -93 + i * 1e-5;
        p.latitude = 45 + i * 1e-5;
        p.azimuth = (i * 7) % 360;
        QElapsedTimer timer;
        timer.start();
        bridge.RT_SendPoint(p);
        times.push_back(msSince(timer));
    }
    // Clears the live graphics before QGIS times the same number of updates by itself.
    bridge.RT_Graphics_Delete();
    std::vector<double> alone;
    for (const QJsonValue& v : host.channel()
                                   .call(QStringLiteral("testTimeLive"), {{"count", kPositions}},
                                         hosts::QgisChannel::Wait::Long)
                                   .toArray())
        alone.push_back(v.toDouble());
    std::printf("Live position to QGIS, %d positions (RT_SendPoint, round trips included): "
                "p50 %.3f ms, p99 %.3f ms, max %.3f ms; QGIS alone moving the arrow and "
                "repainting: p50 %.3f ms, p99 %.3f ms\n",
                kPositions, percentile(times, 0.5), percentile(times, 0.99),
                *std::max_element(times.begin(), times.end()), percentile(alone, 0.5),
                percentile(alone, 0.99));
}

// The time includes finding and starting the process. A nonzero exit code is reported, but the
// elapsed time is still returned and counted.
double runOgr2ogr(const QStringList& arguments) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")), arguments);
    process.waitForFinished(120000);
    if (process.exitCode() != 0)
        std::fprintf(stderr, "ogr2ogr failed: %s\n", process.readAllStandardError().constData());
    return msSince(timer);
}

void benchSaveLayer(hosts::QgisHost& host, BenchHost& app, const QTemporaryDir& dir) {
    constexpr int kPoints = 32767;
    // Field settings and the table are reset to a plain waypoint table before the 32,767 records
    // are added.
    FieldSettings::SetFieldSettings({});
    app.table.setCurrentRecordType(RecordType::Waypoint);
    app.table.ResetTable();
    app.table.SetTableType(RecordType::Waypoint);
    QByteArray csv = "ident,x_proj,y_proj\n";
    for (int i = 0; i < kPoints; ++i) {
        // A grid of 200 points per row with 10 m spacing: i = 201 gives x 480010, y 4980010. The
        // last row is 163, so y reaches 4981630 and x reaches 481990, inside the extent set below.
        const double x = 480000.0 + (i % 200) * 10.0, y = 4980000.0 + (i / 200) * 10.0;
        // The record carries the northing before the easting, while the CSV row for ogr2ogr lists
        // x then y.
        app.table.AddRecord(QStringLiteral("WAYPOINT;WP%1;45;-93;%2;%3")
                                .arg(i)
                                .arg(y, 0, 'f', 2)
                                .arg(x, 0, 'f', 2));
        csv += QStringLiteral("WP%1,%2,%3\n").arg(i).arg(x, 0, 'f', 2).arg(y, 0, 'f', 2).toUtf8();
    }
    hosts::CArcMap bridge(host, app);
    // The view shows all the points: drawn means every point drawn.
    host.setExtent({479000, 4979000, 483000, 4982000});
    const QString path = dir.filePath(QStringLiteral("waypoints.shp"));
    QElapsedTimer timer;
    // A single timer runs through all three steps, so "added" includes the write and "drawn"
    // includes both earlier steps.
    timer.start();
    Save_Shapefile(app.io(), QStringLiteral("Point"), true, path, false);
    const double written = msSince(timer);
    bridge.Save_ToShapefile(path);
    const double added = msSince(timer);
    // Returns only when QGIS reports the layer drawn; the returned value is not used.
    host.channel().call(QStringLiteral("testWaitDrawn"), {}, hosts::QgisChannel::Wait::Long);
    const double drawn = msSince(timer);

    const QString csvPath = dir.filePath(QStringLiteral("peer.csv"));
    QFile f(csvPath);
    if (f.open(QIODevice::WriteOnly))
        f.write(csv);
    f.close();
    const QString peerShp = dir.filePath(QStringLiteral("peer.shp"));
    const double peerWrite =
        runOgr2ogr({"-f", "ESRI Shapefile", peerShp, csvPath, "-a_srs", "EPSG:32615", "-oo",
                    "X_POSSIBLE_NAMES=x_proj", "-oo", "Y_POSSIBLE_NAMES=y_proj"});
    // The program's layer out of the way, so that only the peer's is new.
    host.channel().call(QStringLiteral("testRemoveLayer"), {{"name", "waypoints"}});
    // QGIS loads, adds and draws the peer's shapefile itself and returns the time it took, which
    // is printed as milliseconds.
    const double peerDraw =
        host.channel()
            .call(QStringLiteral("testLoadAndDraw"), {{"path", peerShp}, {"name", "peer"}},
                  hosts::QgisChannel::Wait::Long)
            .toDouble();
    std::printf("Save To Map, %d waypoints as a shapefile layer in QGIS: %.1f ms to drawn "
                "(shapefile written %.1f ms, in QGIS's project %.1f ms); ogr2ogr writing the "
                "same points %.1f ms + QGIS adding and drawing that file itself %.1f ms = "
                "%.1f ms\n",
                kPoints, drawn, written, added, peerWrite, peerDraw, peerWrite + peerDraw);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The process id in the socket name keeps two benchmark runs from sharing a socket.
    const QString socket =
        QStringLiteral("trekora-qgis-bench-%1").arg(QCoreApplication::applicationPid());
    QProcess qgis;
    QElapsedTimer startup;
    // The startup figure covers the Python start, loading QGIS and the plugin, up to the READY
    // line.
    startup.start();
    if (!startQgis(qgis, socket)) {
        std::fprintf(stderr, "QGIS (PyQGIS under /usr/bin/python3) did not start\n");
        return 1;
    }
    std::printf("PyQGIS headless start with the plugin listening: %.0f ms\n", msSince(startup));
    int status = 0;
    {
        hosts::QgisHost host(socket);
        if (host.present()) {
            BenchHost bench;
            benchRoundTrip(host);
            benchLive(host, bench);
            benchSaveLayer(host, bench, dir);
        } else {
            std::fprintf(stderr, "the plugin did not answer\n");
            status = 1;
        }
    }
    qgis.kill();
    qgis.waitForFinished(10000);
    // Removes any socket file that the killed server left behind under this name.
    QLocalServer::removeServer(socket);
    return status;
}
