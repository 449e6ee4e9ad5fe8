#pragma once

#include "io/IoContext.h"
#include "table/RecordKind.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace trekora {

// What a GPX file holds, counted by one read of the whole file.
struct GpxContents {
    qint64 waypoints = 0;
    qint64 routes = 0;
    qint64 routePoints = 0;
    qint64 tracks = 0;
    qint64 trackPoints = 0;

    // The kinds present, in the order waypoint, route, track.
    std::vector<RecordKind> kinds() const;
    // "12 waypoints, 2 routes (40 points) and 1 track (1000 points)".
    QString text() const;
};

// Counts what a GPX file holds; false with `error` ("Line 3: ...") when it
// cannot be read.
bool surveyGpx(const QString& path, GpxContents& contents, QString& error);

// Replaces the table's contents with the waypoints, the routes or the tracks
// of a GPX 1.1 or 1.0 file: the kind the context names, else the only kind
// the file holds, else the one the user chooses. Heights arrive in the
// Units menu's unit; the projected columns are filled afterwards. A file
// that cannot be opened is passed on in `passed`; a file that is not good
// GPX is reported with the line at fault.
bool Open_Gpx(IoContext& io, const QString& path, PassedError* passed = nullptr);

// Empties the table, sets it up for `kind` and appends the points of that
// kind from each file in turn (a unit that mounts as a drive keeps its data
// in several). `onRow` is told the rows loaded so far after every row. An
// unreadable file ends the load with its error shown; rows loaded stay.
bool Open_GpxFiles(IoContext& io, const QStringList& paths, RecordKind kind,
                   const std::function<void(qint64 rows)>& onRow = {});

} // namespace trekora
