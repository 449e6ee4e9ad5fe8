#pragma once

#include "io/IoContext.h"
#include "table/RecordKind.h"

#include <QString>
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

} // namespace trekora
