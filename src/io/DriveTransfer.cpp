/*
 * Moves GPX files between a device folder and the table. For downloads, unitGpxFiles gathers the
 * files, and DownloadFromDrive counts the points of the requested kind in all of them. It then
 * loads them through Open_GpxFiles while updating the host's status line and the progress
 * callback. For uploads, newUploadPath picks a timestamped name not yet taken and UploadToDrive
 * writes the table there with Save_Gpx.
 */
#include "io/DriveTransfer.h"

#include "io/GpxImport.h"
#include "io/GpxWriter.h"
#include "table/GpsTable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace trekora {

namespace {

QStringList gpxFilesIn(const QString& folder) {
    QDir dir(folder);
    QStringList files;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        if (entry.suffix().compare(QLatin1String("gpx"), Qt::CaseInsensitive) == 0)
            files << entry.filePath();
    return files;
}

QString subfolder(const QString& folder, const QString& name) {
    const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + entry;
    return {};
}

QString pointWord(RecordKind kind) {
    switch (kind) {
    case RecordKind::Track:
        return QStringLiteral("track points");
    case RecordKind::Route:
        return QStringLiteral("route points");
    default:
        return QStringLiteral("waypoints");
    }
}

} // namespace

QStringList unitGpxFiles(const QString& gpxFolder) {
    QStringList files;
    const QString current = subfolder(gpxFolder, QStringLiteral("Current"));
    if (!current.isEmpty())
        files << gpxFilesIn(current);
    const QString archive = subfolder(gpxFolder, QStringLiteral("Archive"));
    if (!archive.isEmpty())
        files << gpxFilesIn(archive);
    // Files of Current come first, then Archive, then the folder itself; deeper subfolders are not
    // searched.
    files << gpxFilesIn(gpxFolder);
    return files;
}

DriveDownload DownloadFromDrive(IoContext& io, const QString& gpxFolder, RecordKind kind,
                                const std::function<void(qint64 rows, qint64 total)>& progress) {
    DriveDownload result;
    const QStringList files = unitGpxFiles(gpxFolder);
    // The total comes first, as a receiver announces it: the status line
    // counts towards it.
    for (const QString& file : files) {
        GpxContents contents;
        QString error;
        if (!surveyGpx(file, contents, error))
            continue; // the load below reports it
        // Only the count for `kind` is added. Any kind other than Track or Route counts waypoints,
        // as pointWord does.
        result.total += kind == RecordKind::Track   ? contents.trackPoints
                        : kind == RecordKind::Route ? contents.routePoints
                                                    : contents.waypoints;
    }
    const QString word = pointWord(kind);
    TableHost& host = io.table.host();
    if (progress)
        progress(0, result.total);
    result.ok = Open_GpxFiles(io, files, kind, [&](qint64 rows) {
        // The status line and progress are updated every 64 rows and at the last row. With a total
        // of 150 that means 64, 128 and 150, but not 65.
        if (rows % 64 != 0 && rows != result.total)
            return;
        host.setMessage(
            QStringLiteral("Received %1 of %2 %3").arg(rows).arg(result.total).arg(word));
        if (progress)
            progress(rows, result.total);
    });
    // received is the table's record count after loading, or 0 when the table has none, whatever
    // total was surveyed.
    result.received = io.table.hasRecords() ? io.table.recordCount() : 0;
    return result;
}

QString newUploadPath(const QString& gpxFolder) {
    const QString stem = QStringLiteral("Trekora_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = gpxFolder + u'/' + stem + QStringLiteral(".gpx");
    // If the timestamped name is taken, stem_2.gpx, stem_3.gpx and so on are tried until one is
    // free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = gpxFolder + u'/' + stem + QStringLiteral("_%1.gpx").arg(n);
    return path;
}

QString UploadToDrive(IoContext& io, const QString& gpxFolder) {
    const QString path = newUploadPath(gpxFolder);
    // An empty path means the save failed.
    return Save_Gpx(io, path) ? path : QString();
}

} // namespace trekora
