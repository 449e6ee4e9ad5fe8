#pragma once

#include <QString>

namespace trekora {
class GpsTable;
}

namespace trekora::tools {

struct MatchesWritten {
    int points = 0;
    QString error; // empty when the files were written
    bool ok() const { return error.isEmpty(); }
};

// Writes the records that have a photo (a non-empty `filename`) as a point
// shapefile in WGS 84 longitude/latitude, with the fields IDENT, FILENAME,
// LAT and LONG and a .prj, so a GIS opens each photo from its point. The
// files are written beside the target under private names and moved over
// it only when all of them are complete. Records whose lat/long are not
// numbers are left out.
MatchesWritten SaveMatchesShapefile(const GpsTable& table, const QString& shpPath);

} // namespace trekora::tools
