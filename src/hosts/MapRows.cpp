/*
 * Cuts a GPS table's rows into map shapes for a save. saveShapeOf picks the output kind, and
 * tableShapes reads each row's x_proj and y_proj through coordinate. It then emits one point per
 * row, or gathers points into a line or polygon that the finish lambda closes at new_seg rows and
 * at the end, keeping only shapes with enough points.
 */
#include "hosts/MapRows.h"

#include "core/TextConventions.h"
#include "hosts/MapError.h"
#include "table/GpsTable.h"

namespace trekora::hosts {

// Only "point" and "line" are matched exactly; any other name, the empty one included, gives
// Polygon.
SaveShape saveShapeOf(const QString& lowerCaseName) {
    if (lowerCaseName == QLatin1String("point"))
        return SaveShape::Point;
    if (lowerCaseName == QLatin1String("line"))
        return SaveShape::Line;
    return SaveShape::Polygon;
}

namespace {

double coordinate(const DataGrid& grid, int row, int col) {
    // A column index below zero yields an empty cell, which goes through the same numeric check as
    // a bad value.
    const QStringView cell = col >= 0 ? grid.textView(row, col) : QStringView();
    if (!text::isNumeric(cell))
        throw MapError(13, QStringLiteral("Type mismatch"));
    return text::val(cell);
}

} // namespace

std::vector<RowShape> tableShapes(const GpsTable& table, SaveShape shape, ShortShapes rule,
                                  const std::function<void(int, int, int)>& status) {
    const DataGrid& grid = table.grid();
    const int xCol = table.FindColumn(QStringLiteral("x_proj"));
    const int yCol = table.FindColumn(QStringLiteral("y_proj"));
    const int segCol = table.FindColumn(QStringLiteral("new_seg"));
    const auto [first, last] = table.GetRowRange();
    std::vector<RowShape> shapes;
    std::vector<MapPoint> points;
    int attributeRow = first;
    const std::size_t least = shape == SaveShape::Polygon ? 3 : 2;
    auto finish = [&] {
        if (points.size() >= least)
            shapes.push_back({shape == SaveShape::Polygon ? MapGeometry::polygon(points)
                                                          : MapGeometry::polyline(points),
                              attributeRow});
        points.clear();
    };
    for (int r = first; r <= last && r < grid.rows(); ++r) {
        // Called before the row is read, so the shape count covers only shapes finished by earlier
        // rows.
        if (status)
            status(r, r - first, static_cast<int>(shapes.size()));
        // Both coordinates are read before the shape kind is looked at, so one bad cell aborts the
        // whole result in every mode.
        const MapPoint p{coordinate(grid, r, xCol), coordinate(grid, r, yCol)};
        if (shape == SaveShape::Point) {
            shapes.push_back({MapGeometry::point(p), r});
            continue;
        }
        if (segCol >= 0 && text::sameText(grid.textView(r, segCol), u"true")) {
            // Under CarryOn a short shape keeps its points and its first row's attributes. For
            // polygons (3 points), with new_seg true at rows 0 and 2, CarryOn makes one shape of
            // rows 0–2 with attributeRow 0. Drop discards rows 0–1 and restarts at row 2, whose
            // lone point is then dropped too.
            if (points.size() >= least || rule == ShortShapes::Drop) {
                finish();
                attributeRow = r;
            }
        }
        points.push_back(p);
    }
    if (shape != SaveShape::Point)
        finish();
    return shapes;
}

} // namespace trekora::hosts
