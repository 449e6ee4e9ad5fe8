// The map bridge's bulk operations with their peers, in one run:
// - Load_Layer of a 32,000-feature point layer into the table (latitude and
//   longitude filled through PROJ), against ogr2ogr converting the same
//   points from a GeoPackage to CSV;
// - Save_ToGeodatabase of 32,767 waypoints into a GeoPackage feature class
//   made by ogr2ogr, against ogr2ogr -append of the same points.
#include "hosts/CArcMap.h"
#include "io/FieldMapping.h"
#include "io/IoContext.h"
#include "proj/ProjectTable.h"
#include "support/GdalMapHost.h"
#include "support/QuietBridgeHost.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace trekora;

// Rows are projected with this PROJ string, both in the projector below and for the lat/long fill
// that Load_Layer reports.
const QString kUtm15 = QStringLiteral("+proj=utm +zone=15 +datum=WGS84 +units=m +no_defs");

// The application side of the bridge: a headless table and an IoContext whose projector times each
// projection.
class BenchHost : public bench::QuietBridgeHost {
public:
    IoContext& io() override { return m_io; }
    // Yes to "Too Many Points": the bench loads them all.
    Answer tell(const QString&, const QString&, Buttons, Icon) override { return Answer::Yes; }
    QString productDescription() override { return QStringLiteral("GPSMAP 60CSx Software 1"); }

    // Declared before table, and table before m_io. Members are built in this order, so each one
    // exists before the next refers to it.
    HeadlessTableHost tableHost;
    GpsTable table{tableHost};
    double projectMs = 0;

private:
    AcceptingFieldChooser m_chooser;
    IoContext m_io{table,
                   m_chooser,
                   [this](bool forward) {
                       QElapsedTimer timer;
                       timer.start();
                       const bool ok = projectTableRows(table, forward, kUtm15).converted();
                       // This is overwritten on each call, so it holds the last projection's time.
                       projectMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                       return ok;
                   },
                   [](const QString&, bool) {},
                   {}};
};

// Runs ogr2ogr for up to 120 s and returns the elapsed milliseconds, process start included. A
// non-zero exit is reported on stderr, but the time is still returned.
double runPeer(const QStringList& arguments) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")), arguments);
    process.waitForFinished(120000);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (process.exitCode() != 0)
        std::fprintf(stderr, "ogr2ogr failed: %s\n", process.readAllStandardError().constData());
    return ms;
}

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

// n waypoints around Minneapolis in UTM zone 15 as CSV (x_proj, y_proj, ident).
QByteArray pointsCsv(int n) {
    // A grid 200 points wide at 10 m spacing. For example, i = 405 gives x 480050.00, y
    // 4980020.00.
    QByteArray csv = "ident,x_proj,y_proj\n";
    for (int i = 0; i < n; ++i)
        csv += QStringLiteral("WP%1,%2,%3\n")
                   .arg(i)
                   .arg(480000.0 + (i % 200) * 10.0, 0, 'f', 2)
                   .arg(4980000.0 + (i / 200) * 10.0, 0, 'f', 2)
                   .toUtf8();
    return csv;
}

// Notes how long the feature class write itself takes.
class TimedHost : public test::GdalMapHost {
public:
    // Times the base write. insertMs and readMs keep only the last call, while fieldsMs adds up
    // every addFields call.
    qint64 insertFeatures(const hosts::FeatureClassRef& ref,
                          const std::vector<hosts::NewFeature>& features) override {
        QElapsedTimer timer;
        timer.start();
        const qint64 n = GdalMapHost::insertFeatures(ref, features);
        insertMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        return n;
    }
    void addFields(const hosts::FeatureClassRef& ref,
                   const std::vector<hosts::FieldSpec>& fields) override {
        QElapsedTimer timer;
        timer.start();
        GdalMapHost::addFields(ref, fields);
        fieldsMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    std::vector<hosts::Feature> features(const hosts::LayerInfo& layer, bool only) override {
        QElapsedTimer timer;
        timer.start();
        auto out = GdalMapHost::features(layer, only);
        readMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        return out;
    }
    double insertMs = 0;
    double fieldsMs = 0;
    double readMs = 0;
};

// ogr2ogr turns the CSV into a GeoPackage layer "points" in EPSG:32615, taking x_proj/y_proj as
// point geometry. Then the bridge's Load_Layer is timed, and after it the peer conversion to CSV.
void benchLoad(const QTemporaryDir& dir) {
    constexpr int kFeatures = 32000;
    const QString csv = dir.filePath(QStringLiteral("load.csv"));
    const QString gpkg = dir.filePath(QStringLiteral("load.gpkg"));
    writeText(csv, pointsCsv(kFeatures));
    runPeer({"-f", "GPKG", gpkg, csv, "-nln", "points", "-a_srs", "EPSG:32615", "-oo",
             "X_POSSIBLE_NAMES=x_proj", "-oo", "Y_POSSIBLE_NAMES=y_proj"});

    BenchHost app;
    TimedHost map;
    hosts::CArcMap bridge(map, app);
    const hosts::FeatureClassRef ref{hosts::WorkspaceKind::GeoPackage, gpkg, "points"};
    map.selectedMapLayer = hosts::LayerInfo{"points", true, ref, {}};
    // The program registers GDAL's drivers once, at its first use.
    map.store.open(ref);
    QElapsedTimer timer;
    timer.start();
    bridge.Load_Layer();
    const double ours = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const double peer = runPeer(
        {"-f", "CSV", dir.filePath(QStringLiteral("peer.csv")), gpkg, "-lco", "GEOMETRY=AS_XY"});
    std::printf("Load_Layer, %d points from a GeoPackage into the table: %.1f ms "
                "(%d rows; reading the layer %.1f ms, filling lat/long %.1f ms); "
                "ogr2ogr GPKG to CSV: %.1f ms\n",
                kFeatures, ours, app.table.recordCount(), map.readMs, app.projectMs, peer);
}

void benchSave(const QTemporaryDir& dir) {
    constexpr int kPoints = 32767;
    const QString seed = dir.filePath(QStringLiteral("seed.csv"));
    writeText(seed, pointsCsv(1));
    const QString ours = dir.filePath(QStringLiteral("ours.gpkg"));
    const QString peer = dir.filePath(QStringLiteral("peer.gpkg"));
    // Both GeoPackages are seeded with the same one-point layer "waypoints", so both writes go
    // into an existing feature class.
    for (const QString& gpkg : {ours, peer})
        runPeer({"-f", "GPKG", gpkg, seed, "-nln", "waypoints", "-a_srs", "EPSG:32615", "-oo",
                 "X_POSSIBLE_NAMES=x_proj", "-oo", "Y_POSSIBLE_NAMES=y_proj"});

    BenchHost app;
    // Field settings and the table are reset to the waypoint type before rows are added.
    FieldSettings::SetFieldSettings({});
    app.table.setCurrentRecordType(RecordType::Waypoint);
    app.table.ResetTable();
    app.table.SetTableType(RecordType::Waypoint);
    // The fields after lat/long put northing before easting, on the same grid as pointsCsv.
    for (int i = 0; i < kPoints; ++i)
        app.table.AddRecord(QStringLiteral("WAYPOINT;WP%1;45;-93;%2;%3")
                                .arg(i)
                                .arg(4980000.0 + (i / 200) * 10.0, 0, 'f', 2)
                                .arg(480000.0 + (i % 200) * 10.0, 0, 'f', 2));
    TimedHost map;
    // This is the catalogue answer that chooses the ours GeoPackage's "waypoints" as the target.
    map.catalogueAnswer = hosts::CatalogueChoice{ours, QStringLiteral("waypoints")};
    hosts::CArcMap bridge(map, app);
    QElapsedTimer timer;
    timer.start();
    bridge.Save_ToGeodatabase();
    const double oursMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    const QString csv = dir.filePath(QStringLiteral("save.csv"));
    writeText(csv, pointsCsv(kPoints));
    // There is no -a_srs here, because the appended layer already exists.
    const double peerMs = runPeer({"-append", "-f", "GPKG", peer, csv, "-nln", "waypoints", "-oo",
                                   "X_POSSIBLE_NAMES=x_proj", "-oo", "Y_POSSIBLE_NAMES=y_proj"});
    std::printf("Save_ToGeodatabase, %d waypoints into a GeoPackage feature class: %.1f ms "
                "(of which adding fields %.1f ms, the GDAL write %.1f ms); ogr2ogr -append of the "
                "same points: %.1f ms\n",
                kPoints, oursMs, map.fieldsMs, map.insertMs, peerMs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Both benches build their inputs with ogr2ogr, so without it the run stops with exit code 1.
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()) {
        std::fprintf(stderr, "ogr2ogr is needed for the peer figures\n");
        return 1;
    }
    benchLoad(dir);
    benchSave(dir);
    return 0;
}
