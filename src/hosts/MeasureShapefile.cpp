/*
 * Writes a table's row range as a shapefile in UTM coordinates. writeMeasureShapefile picks line
 * or polygon output. writeParts reads lat and long from each row through cellNumber, projects
 * them, and gathers the points into a part. At each new_seg row and at the end, it turns the part
 * into one shape record when the part has enough points.
 */
#include "hosts/MeasureShapefile.h"

#include "core/TextConventions.h"
#include "hosts/LandviewBridge.h"
#include "hosts/LandviewUtm.h"
#include "shapes/CPart.h"
#include "shapes/CPolyLine.h"
#include "shapes/CPolygon.h"
#include "shapes/CShapeFile.h"
#include "shapes/ShapeError.h"
#include "table/GpsTable.h"

namespace trekora::hosts {

namespace {

// The UTM zone every point is projected into, whatever the rows' longitudes.
constexpr qint16 kZone = 15;

double cellNumber(const DataGrid& grid, int row, int col) {
    const QStringView cell = grid.textView(row, col);
    if (!text::isNumeric(cell))
        throw ShapeError(13, QStringLiteral("LV_SaveTempShapefile"),
                         QStringLiteral("Type mismatch"));
    return text::val(cell);
}

template <class Shape>
int writeParts(const GpsTable& table, const QString& path, std::int32_t shapeType, bool closed,
               const QString& statusText, const std::function<void(const QString&)>& status) {
    const DataGrid& grid = table.grid();
    const int lat = landviewColumn(table, QStringLiteral("lat"));
    const int lon = landviewColumn(table, QStringLiteral("long"));
    const int seg = landviewColumn(table, QStringLiteral("new_seg"));
    CShapeFile file;
    file.SetFileSpec(CFileName(path), CShapeFile::CREATEIT, shapeType);
    // A line needs two points; a ring three and its closing point.
    const int least = closed ? 4 : 2;
    int records = 0;
    auto finish = [&](const CPartPtr& part) {
        // For a ring, the first point (Item counts from 1) is repeated at the end before the count
        // is checked. Three rows thus make a kept ring of four points, while two rows make three
        // and are dropped.
        if (closed && part->Count() > 0) {
            const CPointPtr first = part->Item(1);
            part->Add(std::make_shared<CPoint>(first->X(), first->Y()));
        }
        if (part->Count() < least)
            return;
        auto shape = std::make_shared<Shape>();
        shape->Add(part);
        file.Add(shape);
        ++records;
    };
    auto part = std::make_shared<CPart>();
    const auto [first, last] = table.GetRowRange();
    for (int r = first; r <= last && r < grid.rows(); ++r) {
        const double latitude = cellNumber(grid, r, lat);
        const double longitude = cellNumber(grid, r, lon);
        // The first row never starts a new part, so new_seg true there cannot flush an empty part.
        // Coordinates are read before this test, so a bad cell throws even at a segment start.
        if (seg >= 0 && r != first && grid.text(r, seg).toLower() == QLatin1String("true")) {
            finish(part);
            part = std::make_shared<CPart>();
        }
        // Reports the table's row number, not a count of rows done.
        status(statusText.arg(r));
        const UtmPoint p = LV_LatLong2UTM(kZone, latitude, longitude);
        part->Add(std::make_shared<CPoint>(p.easting, p.northing));
    }
    finish(part);
    file.Flush();
    return records;
}

} // namespace

int writeMeasureShapefile(const GpsTable& table, const QString& shapeWord, const QString& path,
                          const std::function<void(const QString&)>& status) {
    // The word must match case exactly; the number is passed as the file's shape type. Any other
    // word returns 0 before any file is created.
    if (shapeWord == QLatin1String("Line"))
        return writeParts<CPolyLine>(
            table, path, 3, false, QStringLiteral("Converting Track Record %1 to line shape file"),
            status);
    if (shapeWord == QLatin1String("Polygon"))
        return writeParts<CPolygon>(
            table, path, 5, true,
            QStringLiteral("Converting Track Record %1 to polygon shape file"), status);
    return 0;
}

} // namespace trekora::hosts
