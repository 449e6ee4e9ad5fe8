#pragma once

#include "io/IoContext.h"
#include "table/RecordKind.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace trekora {

// Downloads from and uploads to a receiver that mounts as a drive, through
// the GPX files of its Garmin/GPX folder. The unit's own files are only
// ever read: an upload writes a file of a new name.

// The unit's GPX files in the order a download reads them: the current
// track log (Current/Current.gpx), the saved ones (Archive/*.gpx), then the
// folder's own *.gpx, each group by name.
QStringList unitGpxFiles(const QString& gpxFolder);

struct DriveDownload {
    bool ok = false;
    qint64 total = 0;    // points of the kind the unit holds
    qint64 received = 0; // rows the table took
};

// Waypoints, routes or tracks of every GPX file of the unit into the table
// (emptied first), with the serial download's status line: "Received n of
// total waypoints" (or track points, route points). `progress`, when set,
// hears the same counts (0 of total first), for a progress bar.
DriveDownload
DownloadFromDrive(IoContext& io, const QString& gpxFolder, RecordKind kind,
                  const std::function<void(qint64 rows, qint64 total)>& progress = {});

// A name for an upload that no file in the folder has:
// "Trekora_yyyyMMdd_HHmmss.gpx", with "_2", "_3" … when that is taken.
QString newUploadPath(const QString& gpxFolder);
// Writes the table's row range into a new GPX file in the unit's folder;
// the path written, or empty on failure (reported in a message box).
QString UploadToDrive(IoContext& io, const QString& gpxFolder);

} // namespace trekora
