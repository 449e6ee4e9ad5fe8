/*
 * Removes table records whose coordinate cells do not read as numbers, walking the grid from the
 * bottom up, handing a segment-start flag on to the next row, and keeping an optional KnownPoints
 * object in step with the removals.
 */
#include "io/ExportRows.h"

#include "core/FileNumber.h"
#include "core/TextConventions.h"

namespace trekora {

int dropRecordsWithoutCoordinates(GpsTable& table, bool projected, KnownPoints* points) {
    DataGrid& grid = table.grid();
    const int x = table.FindColumn(projected ? QStringLiteral("x_proj") : QStringLiteral("long"));
    const int y = table.FindColumn(projected ? QStringLiteral("y_proj") : QStringLiteral("lat"));
    const int segment = table.FindColumn(QStringLiteral("new_seg"));
    if (x < 1 || y < 1 || !table.hasRecords())
        return 0;
    // The KnownPoints object is used only when describe() accepts this grid's x and y columns;
    // otherwise every row is judged by its text alone.
    KnownPoints* known = points && points->describe(grid, x, y) ? points : nullptr;
    std::vector<bool> kept(size_t(grid.rows() - 1), true);
    int dropped = 0;
    // From the bottom up, so that a start handed on lands on a record that stays.
    for (int r = grid.rows() - 1; r >= 1; --r) {
        if ((known && known->at(r)) ||
            (text::fileNumber(grid.textView(r, x)) && text::fileNumber(grid.textView(r, y))))
            continue;
        // Because the walk runs bottom-up, row r + 1 has already been judged and stays. A start
        // flag on the last row is removed along with that row.
        if (segment >= 1 && r + 1 < grid.rows() &&
            text::sameText(grid.textView(r, segment), u"true"))
            grid.setText(r + 1, segment, grid.text(r, segment));
        grid.removeRow(r);
        kept[size_t(r - 1)] = false;
        ++dropped;
    }
    if (dropped > 0) {
        table.setRecordCounter(std::int16_t(grid.rows() - 1));
        table.ResetSelection();
    }
    if (known) {
        known->keepRows(kept);
        known->seal(grid);
    }
    return dropped;
}

} // namespace trekora
