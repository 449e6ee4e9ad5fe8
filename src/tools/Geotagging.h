#pragma once

#include <QString>

namespace trekora {
class GpsTable;
}

namespace trekora::tools {

struct GeotagOutcome {
    int written = 0;
    int failed = 0;
    QString firstFailure; // "name: reason"
};

// The sub-folder of the image folder that receives the tagged copies.
inline const QString kGeotagFolder = QStringLiteral("geotagged");

// For every photo of `folder` that a record links to (the first such record
// in table order), writes a copy into `folder`/geotagged with the record's
// position in its GPS tags: latitude, longitude, the altitude when the
// record has one (table heights in feet when `feet`), and the UTC time when
// the record's time says it. The photos themselves are only read.
GeotagOutcome GeotagMatchedCopies(const GpsTable& table, const QString& folder, bool feet);

} // namespace trekora::tools
