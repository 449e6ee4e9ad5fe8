#pragma once

#include <QString>
#include <functional>

namespace trekora {
class GpsTable;
}

namespace trekora::hosts {

// The rows of the table's row range as one or more lines ("Line") or closed
// rings ("Polygon") in UTM zone 15, a new one at every row whose new_seg is
// "true". Lines need 2 points, rings 4 (closing point included). Any other
// shape word writes no shapes. Returns the number of records written; a
// coordinate that is not a number raises a ShapeError.
int writeMeasureShapefile(const GpsTable& table, const QString& shapeWord, const QString& path,
                          const std::function<void(const QString&)>& status);

} // namespace trekora::hosts
