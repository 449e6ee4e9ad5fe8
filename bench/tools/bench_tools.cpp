// Figures of the field tools, each best of three:
//   CEP over 32,767 fixes, and the classic bubble sort of the same distances
//   matching a 32,767-point track against 10,000 photo times
//   listing a folder of 10,000 JPEGs with their times, against
//   `exiv2 -g Exif.Photo.DateTimeOriginal` reading the same files
#include "core/Settings.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"
#include "tools/CepStatistics.h"
#include "tools/HotlinkMatch.h"
#include "tools/ImageExif.h"
#include "tools/ImageFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace trekora;
using namespace trekora::tools;

namespace {

// Best wall time in seconds of three runs; the work runs all three times, so any value it writes
// holds the last run's result.
double bestOf3(const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

constexpr int kFixes = 32767;
constexpr int kPhotos = 10000;

void cepFigures() {
    // A fixed seed gives the same fixes on every run, scattered up to 0.00005 degrees on either
    // side of the reference.
    QRandomGenerator random(1);
    std::vector<Fix> fixes;
    for (int i = 0; i < kFixes; ++i)
        fixes.push_back({-93.265 + (random.generateDouble() - 0.5) * 1e-4,
                         44.9778 + (random.generateDouble() - 0.5) * 1e-4, 0, 0});
    const ReferencePoint reference{-93.265, 44.9778, 0, 0};
    double cep50 = 0;
    const double ours = bestOf3([&] { cep50 = CalculateCep(fixes, reference).cep[0]; });
    // The distances are computed outside the timing, so the bubble figure covers only the sort of
    // a fresh copy.
    const std::vector<double> distances = DistancesFrom(reference, fixes);
    double bubbleMedian = 0;
    const double bubble = bestOf3([&] {
        std::vector<double> d = distances;
        BubbleSort(d);
        // The median is taken with the same index helper, so both CEP50 figures can be compared.
        bubbleMedian = d[size_t(PercentileIndex(int(d.size()) - 1, 0.5))];
    });
    std::printf("CEP, %d fixes (means, deviations, distances, sort): %.1f ms (CEP50 %.3f m)\n",
                kFixes, ours * 1e3, cep50);
    std::printf("  the classic bubble sort of the same distances alone: %.1f ms (CEP50 %.3f m)\n",
                bubble * 1e3, bubbleMedian);
}

void matchFigures() {
    FieldSettings::SetFieldSettings({});
    HeadlessTableHost host;
    GpsTable table(host);
    table.setCurrentRecordType(RecordType::Track);
    const QDateTime start(QDate(2024, 5, 1), QTime(6, 0), Qt::UTC);
    const int timeCol = 12;
    // Every row is the same track record; the times are written into column 12 afterwards, one
    // second apart from the start plus one second.
    for (int i = 0; i < kFixes; ++i)
        table.AddRecord(QStringLiteral("TRACK;t;44.9;-93.2;0;0;false"));
    for (int i = 1; i <= kFixes; ++i)
        table.grid().setText(i, timeCol,
                             start.addSecs(i).toString(QStringLiteral("M/d/yyyy h:mm:ss")));
    // Seed 2 gives each photo a time up to kFixes − 1 seconds after the start, in the
    // colon-separated EXIF form.
    QRandomGenerator random(2);
    std::vector<ImageEntry> images;
    for (int i = 0; i < kPhotos; ++i)
        images.push_back({QStringLiteral("IMG_%1.JPG").arg(i),
                          start.addSecs(random.bounded(kFixes))
                              .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))});
    int linked = 0;
    const double seconds = bestOf3([&] {
        // Only the linked count of the last run is kept for the printout.
        linked = MatchImages(table, images, {MatchMode::BestDate, 60, 0, QStringLiteral("/photos")})
                     .linked;
    });
    std::printf("Best Date Match, %d track points against %d photos: %.1f ms (%d linked)\n", kFixes,
                kPhotos, seconds * 1e3, linked);
}

void listingFigures() {
    QTemporaryDir dir;
    // One small JPEG is saved and tagged once with exiv2, then copied, so every file carries the
    // same DateTimeOriginal.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString first = dir.filePath(QStringLiteral("IMG_00000.JPG"));
    image.save(first, "JPEG");
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    // Without exiv2 no file is tagged, so neither side of the listing comparison is timed.
    if (exiv2.isEmpty()) {
        std::printf("listing: exiv2 is not installed\n");
        return;
    }
    QProcess::execute(exiv2, {QStringLiteral("-M"),
                              QStringLiteral("set Exif.Photo.DateTimeOriginal 2024:05:01 06:00:00"),
                              QStringLiteral("mo"), first});
    QStringList names{first};
    for (int i = 1; i < kPhotos; ++i) {
        // Zero-padded to five digits, e.g. i = 42 gives IMG_00042.JPG, in the same pattern as the
        // first file.
        const QString path =
            dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
        QFile::copy(first, path);
        names << path;
    }
    int dated = 0;
    const double ours = bestOf3([&] {
        const FolderListing listing = ListImageFolder(dir.path(), QStringLiteral("*.jpg"));
        // Files whose time could not be read are subtracted from the listed images.
        dated = int(listing.images.size()) - listing.unreadable;
    });
    const double peer = bestOf3([&] {
        QProcess p;
        // The arguments are bare file names, which resolve against this working directory.
        p.setWorkingDirectory(dir.path());
        QStringList arguments{QStringLiteral("-q"), QStringLiteral("-g"),
                              QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("-Pv")};
        for (const QString& n : names)
            arguments << QFileInfo(n).fileName();
        p.start(exiv2, arguments);
        // Waits without a time limit; the figure includes starting the process.
        p.waitForFinished(-1);
        p.readAllStandardOutput();
    });
    std::printf("Listing %d JPEGs with their times: %.0f ms (%d dated); exiv2 -g on the same "
                "files: %.0f ms\n",
                kPhotos, ours * 1e3, dated, peer * 1e3);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    // Settings go to a file in a temporary directory for the length of the run.
    Settings::useFile(settings.filePath(QStringLiteral("bench.ini")));
    cepFigures();
    matchFigures();
    listingFigures();
    return 0;
}
