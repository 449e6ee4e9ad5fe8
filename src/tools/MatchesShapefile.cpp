/*
 * Writes the Data Table rows that carry a photo file name and numeric lat/long as a point
 * shapefile, with an attribute table and a .prj. SaveMatchesShapefile makes a scratch directory
 * beside the target and lets writeFiles build every file there under the target's base name. Only
 * then does it rename each companion file over the target's, so a failure before the moves leaves
 * the existing target files as they were. Errors, including a ShapeError thrown while writing,
 * come back as text in MatchesWritten.
 */
#include "tools/MatchesShapefile.h"

#include "proj/CurrentProjection.h"
#include "shapes/CPoint.h"
#include "shapes/CShapeFile.h"
#include "shapes/DBase.h"
#include "shapes/ShapeError.h"
#include "table/GpsTable.h"
#include "tools/CepInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace trekora::tools {

namespace {

// These are the companions a finished shapefile at the target may have; each is either moved into
// place or, when not written, removed.
const char* const kExtensions[] = {".shp", ".shx", ".dbf", ".prj", ".cpg"};

bool writeFiles(const GpsTable& table, const QString& base, MatchesWritten& out) {
    const int fileCol = table.FindColumn(QStringLiteral("filename"));
    const int identCol = table.FindColumn(QStringLiteral("ident"));
    const int latCol = table.FindColumn(QStringLiteral("lat"));
    const int lonCol = table.FindColumn(QStringLiteral("long"));
    // The ident column is optional and written empty when absent; the other three are required.
    if (fileCol < 0 || latCol < 0 || lonCol < 0) {
        out.error = QStringLiteral("The Data Table has no filename, lat or long column.");
        return false;
    }
    const DataGrid& grid = table.grid();
    CShapeFile shapes;
    shapes.SetFileSpec(CFileName(base + QStringLiteral(".shp")), CShapeFile::CREATEIT, 1);
    // Each field spec gives name, type letter and width, with decimals for the numeric lat and
    // long.
    const DBase::Handle dbf =
        DBase::CreateDBF(base + QStringLiteral(".dbf"),
                         {QStringLiteral("ident,C,30"), QStringLiteral("filename,C,254"),
                          QStringLiteral("lat,N,18,8"), QStringLiteral("long,N,18,8")});
    if (dbf == DBase::kNoHandle) {
        out.error = QStringLiteral("The attribute table could not be written.");
        return false;
    }
    bool fieldsOk = true;
    for (int r = 1; r < grid.rows(); ++r) {
        const QString file = grid.text(r, fileCol).trimmed();
        const std::optional<double> lat = CoordinateValue(grid.textView(r, latCol));
        const std::optional<double> lon = CoordinateValue(grid.textView(r, lonCol));
        // Rows without a file name, or whose lat/long CoordinateValue does not parse, add neither
        // a point nor a record. Points and records are therefore appended in step.
        if (file.isEmpty() || !lat || !lon)
            continue;
        // CPoint takes x first, so longitude is x and latitude is y.
        shapes.Add(std::make_shared<CPoint>(*lon, *lat));
        const std::int32_t record = DBase::AppendRecord(dbf);
        // Once one write fails, && skips all later field writes, but points are still added and
        // counted. The failure is reported after the .dbf is closed. Lat and long are stored as
        // their trimmed table text, not as the parsed values.
        fieldsOk =
            fieldsOk && record > 0 &&
            DBase::WriteField(dbf, QStringLiteral("ident"), record,
                              identCol >= 0 ? grid.text(r, identCol) : QString()) &&
            DBase::WriteField(dbf, QStringLiteral("filename"), record, file) &&
            DBase::WriteField(dbf, QStringLiteral("lat"), record, grid.text(r, latCol).trimmed()) &&
            DBase::WriteField(dbf, QStringLiteral("long"), record, grid.text(r, lonCol).trimmed());
        ++out.points;
    }
    shapes.Flush();
    if (!DBase::CloseDBF(dbf) || !fieldsOk) {
        out.error = QStringLiteral("The attribute table could not be written.");
        return false;
    }
    // The .prj is written only after the .shp and .dbf have both succeeded.
    WritePRJ(base, false);
    return true;
}

} // namespace

MatchesWritten SaveMatchesShapefile(const GpsTable& table, const QString& shpPath) {
    MatchesWritten out;
    const QFileInfo target(shpPath);
    // The scratch directory sits in the target's own directory, so the final renames stay on one
    // file system. QTemporaryDir removes it, with anything left inside, when the function returns.
    QTemporaryDir scratch(target.absoluteDir().filePath(QStringLiteral(".trekora-XXXXXX")));
    if (!scratch.isValid()) {
        out.error = QStringLiteral("Cannot write in ") + target.absolutePath();
        return out;
    }
    // completeBaseName keeps inner dots: "trip.v2.shp" gives "trip.v2", so the scratch files are
    // named "trip.v2.shp", "trip.v2.dbf" and so on.
    const QString tempBase = scratch.filePath(target.completeBaseName());
    try {
        if (!writeFiles(table, tempBase, out))
            return out;
    } catch (const ShapeError& e) {
        out.error = e.description();
        return out;
    }
    const QString finalBase = target.absoluteDir().filePath(target.completeBaseName());
    for (const char* extension : kExtensions) {
        const QString from = tempBase + QLatin1String(extension);
        const QString to = finalBase + QLatin1String(extension);
        if (!QFile::exists(from)) {
            QFile::remove(to); // no stale companion of an older file stays
            continue;
        }
        // QFile::rename does not overwrite an existing file, so the old one is removed first.
        QFile::remove(to);
        if (!QFile::rename(from, to)) {
            out.error = QStringLiteral("Could not move the new file to ") + to;
            return out;
        }
    }
    return out;
}

} // namespace trekora::tools
