#pragma once

#include "hosts/MapGeometry.h"

#include <QString>
#include <functional>
#include <vector>

namespace trekora {
class GpsTable;
}

namespace trekora::hosts {

// The output shapes of a save, as the bridge compares them (lower case).
enum class SaveShape { Point, Line, Polygon };
SaveShape saveShapeOf(const QString& lowerCaseName);

// One shape cut from the table's row range, with the row whose attributes it
// carries (the row that started it).
struct RowShape {
    MapGeometry geometry;
    int attributeRow = 0;
};

// What a segment start does to a shape in progress that is too short to
// keep: the graphics carry its points on into the next shape; the feature
// class saves drop them.
enum class ShortShapes { CarryOn, Drop };

// The row range's points (x_proj, y_proj) as shapes: one point per row, or
// lines and polygons that start anew at every row whose new_seg is "true".
// A line needs more than 1 point, a polygon more than 2 (it is closed);
// shorter ones are dropped. `status` is told of every row: its row number,
// how many rows came before it and how many shapes are finished. A coordinate that is not a number
// throws a MapError 13 "Type mismatch".
std::vector<RowShape>
tableShapes(const GpsTable& table, SaveShape shape, ShortShapes rule,
            const std::function<void(int row, int processed, int shapes)>& status);

} // namespace trekora::hosts
