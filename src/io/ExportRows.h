#pragma once

#include "table/GpsTable.h"
#include "table/KnownPoints.h"

#include <array>

namespace trekora {

// The rows an export writes: the selection, or every row. An empty table
// still shows one blank row; it is not a record, and nothing of it is
// written (a file of it would hold a phantom record at 0,0).
inline std::array<int, 2> rowsToExport(const GpsTable& table) {
    if (!table.hasRecords())
        return {1, 0};
    return table.GetRowRange();
}

// Removes the records whose coordinates (x_proj/y_proj when `projected`,
// else long/lat) are not numbers, so that an export never writes a position
// nobody gave (0, 0 or the projection of it). A removed record that started
// a track segment hands that start on to the next one. Returns how many
// records were removed. `points` (the numbers a projection just wrote, when
// they still describe those columns) answer for the rows they know, and
// follow the removals.
int dropRecordsWithoutCoordinates(GpsTable& table, bool projected, KnownPoints* points = nullptr);

} // namespace trekora
