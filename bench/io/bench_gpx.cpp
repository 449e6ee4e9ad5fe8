// GPX figures, ours and gpsbabel's from the same run, on the same files:
//   loading a 100 MB GPX track (about 1,000,000 points) into the table a
//   table's worth at a time, as the convert command reads it: time and the
//   growth of this process's peak memory (flat: one table, not the file);
//   gpsbabel reading the same file (process start included);
//   a download of a 10,000-point track from a unit that mounts as a drive
//   (its Garmin/GPX folder) into the table, and gpsbabel reading that file.
// Usage: bench_gpx [MEGABYTES]   (default 100)
#include "core/ScriptedInteraction.h"
#include "core/Settings.h"
#include "io/DriveTransfer.h"
#include "io/FieldMapping.h"
#include "io/FileImport.h"
#include "io/GpxImport.h"
#include "io/IoContext.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"

#include "support/ProcessFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace trekora;

namespace {

long peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A track log as a receiver writes it, `megabytes` long (or `maxPoints`
// points), written a point at a time.
qint64 writeTrack(const QString& path, qint64 megabytes, qint64 maxPoints = -1) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
               "creator=\"bench\">\n<trk><name>ACTIVE LOG</name><trkseg>\n");
    qint64 points = 0;
    char line[256];
    while (maxPoints < 0 ? file.size() < megabytes << 20 : points < maxPoints) {
        const long s = long(points % 86400);
        const int n = std::snprintf(line, sizeof line,
                                    "<trkpt lat=\"%.9f\" lon=\"%.9f\"><ele>%.3f</ele>"
                                    "<time>2024-05-%02ldT%02ld:%02ld:%02ldZ</time></trkpt>\n",
                                    29.4 + double(points % 100000) * 1e-6,
                                    -98.6 - double(points % 70000) * 1e-6,
                                    200.0 + double(points % 500) / 10.0,
                                    1 + long(points / 86400) % 28, s / 3600, s / 60 % 60, s % 60);
        file.write(line, n);
        ++points;
    }
    file.write("</trkseg></trk></gpx>\n");
    return points;
}

using Figure = bench::ChildFigure;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    QTemporaryDir dir;
    Settings::useFile(dir.filePath(QStringLiteral("bench.ini")));
    FieldSettings::SetFieldSettings({});
    ScriptedInteraction silent;
    setUserInteraction(&silent);

    const QString path = dir.filePath(QStringLiteral("big.gpx"));
    const qint64 points = writeTrack(path, megabytes);
    const long before = peakMb();
    {
        // The XML alone: the reader with nothing kept.
        const double c0 = bench::processorSeconds();
        GpxContents contents;
        QString error;
        surveyGpx(path, contents, error);
        std::printf("reading the XML alone: CPU %.3f s (%lld points)\n",
                    bench::processorSeconds() - c0, static_cast<long long>(contents.trackPoints));
    }

    HeadlessTableHost host;
    GpsTable table(host);
    AcceptingFieldChooser chooser;
    IoContext io{table, chooser, {}, {}, {}};
    ReadBlock block;
    block.maxRows = 32767;
    io.block = &block;
    io.gpxKind = RecordKind::Track;
    qint64 loaded = 0;
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = bench::processorSeconds();
    do {
        ok = Open_File(io, path);
        loaded += table.recordCount();
    } while (ok && block.more);
    const double ours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double oursCpu = bench::processorSeconds() - cpuStart;
    std::printf("GPX track of %lld MB, %lld points: trekora load %.3f s (CPU %.3f s; %lld rows%s), "
                "peak memory +%ld MB over %ld MB\n",
                megabytes, static_cast<long long>(points), ours, oursCpu,
                static_cast<long long>(loaded), ok && loaded == points ? "" : ", FAILED",
                peakMb() - before, before);

    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty()) {
        std::printf("peer: gpsbabel not installed\n");
        return 0;
    }
    const Figure peer = bench::runChild(
        {gpsbabel, QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), path});
    std::printf("gpsbabel -i gpx -f (read only) %.3f s (CPU %.3f s), peak %ld MB%s; CPU ratio "
                "%.2f\n",
                peer.seconds, peer.cpuSeconds, peer.peakMb, peer.ok ? "" : " FAILED",
                oursCpu / peer.cpuSeconds);

    // A unit on USB: Garmin/GPX/Current/Current.gpx holding 10,000 points.
    const QString unit = dir.filePath(QStringLiteral("unit/Garmin/GPX"));
    QDir().mkpath(unit + QStringLiteral("/Current"));
    const QString current = unit + QStringLiteral("/Current/Current.gpx");
    writeTrack(current, 0, 10000);
    io.block = nullptr;
    double best = 1e9, bestCpu = 1e9;
    DriveDownload download;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = bench::processorSeconds();
        download = DownloadFromDrive(io, unit, RecordKind::Track);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        bestCpu = std::min(bestCpu, bench::processorSeconds() - c0);
    }
    const Figure peerUnit = bench::runChild(
        {gpsbabel, QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), current});
    std::printf("drive download of a 10,000-point track: trekora %.3f s (CPU %.3f s; %lld of "
                "%lld rows%s); gpsbabel reading it %.3f s (CPU %.3f s)%s\n",
                best, bestCpu, static_cast<long long>(download.received),
                static_cast<long long>(download.total),
                download.ok && download.received == 10000 ? "" : ", FAILED", peerUnit.seconds,
                peerUnit.cpuSeconds, peerUnit.ok ? "" : " FAILED");
    return 0;
}
