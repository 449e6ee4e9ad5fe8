/*
 * Writes GPS-tagged copies of the photos that a GPS table links to through its filename column.
 * Each data row whose filename cell names a photo directly in the given folder gives latitude,
 * longitude, an optional altitude and the record's time. These go as a GeoTag to WriteGeotagCopy,
 * which writes into the geotagged sub-folder. Failures are counted, and only the first is kept as
 * text.
 */
#include "tools/Geotagging.h"

#include "table/GpsTable.h"
#include "tools/CepInput.h"
#include "tools/HotlinkMatch.h"
#include "tools/ImageExif.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace trekora::tools {

GeotagOutcome GeotagMatchedCopies(const GpsTable& table, const QString& folder, bool feet) {
    GeotagOutcome out;
    const int fileCol = table.FindColumn(QStringLiteral("filename"));
    const int latCol = table.FindColumn(QStringLiteral("lat"));
    const int lonCol = table.FindColumn(QStringLiteral("long"));
    // A column named altitude is preferred and alt is the fallback; with neither, the copies carry
    // no height.
    const int altCol = table.FindColumn(QStringLiteral("altitude")) >= 0
                           ? table.FindColumn(QStringLiteral("altitude"))
                           : table.FindColumn(QStringLiteral("alt"));
    if (fileCol < 0 || latCol < 0 || lonCol < 0)
        return out;
    const QDir source(folder);
    const QDir target(source.filePath(kGeotagFolder));
    const DataGrid& grid = table.grid();
    QSet<QString> done;
    // The post-increment tests the old count, so only the first failure sets firstFailure.
    auto fail = [&out](const QString& name, const QString& why) {
        if (out.failed++ == 0)
            out.firstFailure = name + QStringLiteral(": ") + why;
    };
    for (int r = 1; r < grid.rows(); ++r) {
        const QFileInfo photo(grid.text(r, fileCol).trimmed());
        // Only photos of this folder, each once.
        if (photo.fileName().isEmpty() ||
            QDir::cleanPath(photo.absolutePath()) != QDir::cleanPath(source.absolutePath()) ||
            done.contains(photo.fileName().toLower()))
            continue;
        // The photo is marked before the position check, so a photo whose first record fails is
        // not retried from a later record.
        done.insert(photo.fileName().toLower());
        const std::optional<double> lat = CoordinateValue(grid.textView(r, latCol));
        const std::optional<double> lon = CoordinateValue(grid.textView(r, lonCol));
        if (!lat || !lon) {
            fail(photo.fileName(), QStringLiteral("the record has no position"));
            continue;
        }
        GeoTag tag{*lat, *lon, {}, {}};
        if (altCol >= 0)
            if (const std::optional<double> alt = CoordinateValue(grid.textView(r, altCol)))
                tag.altitude = feet ? *alt * 0.3048 : *alt;
        if (const std::optional<QString> text = RecordTimeText(table, r))
            if (const std::optional<TimeStamp> t = RecordTime(*text))
                tag.utcSeconds = t->utc();
        // The target folder is created only when a photo is about to be written.
        if (!target.exists() && !QDir().mkpath(target.path())) {
            fail(photo.fileName(), QStringLiteral("cannot create ") + target.path());
            continue;
        }
        const QString error = WriteGeotagCopy(source.filePath(photo.fileName()),
                                              target.filePath(photo.fileName()), tag);
        if (error.isEmpty())
            ++out.written;
        else
            fail(photo.fileName(), error);
    }
    return out;
}

} // namespace trekora::tools
