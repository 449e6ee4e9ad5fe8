/*
 * Keeps the hot-link window's image grid in its fixed layout: header row 0, row-number column 0,
 * and the FileName, InternalDate and GPSMatch columns. FillImageTable always starts from
 * ResetImageTable, so no rows or match texts of an earlier folder remain. RefreshMatchField fills
 * GPSMatch afterwards from the link index. After the user has moved, deleted or sorted rows,
 * ImageEntries reads them back in their current order. The rename and preview-size rules for
 * single files live here too.
 */
#include "tools/ImageTable.h"

#include "core/TextConventions.h"
#include "table/DataGrid.h"

#include <algorithm>
#include <numeric>

namespace trekora::tools {

void ResetImageTable(DataGrid& grid) {
    grid.clearAll();
    grid.setCols(4);
    // Two rows: the header and one blank data row, which is what stays when the folder is empty.
    grid.setRows(2);
    grid.setText(0, FileNameColumn, "FileName");
    grid.setText(0, InternalDateColumn, "InternalDate");
    grid.setText(0, GpsMatchColumn, "GPSMatch");
    grid.setColWidth(0, DataGrid::kRowNumberWidth);
    for (int c = 1; c < 4; ++c)
        grid.setColWidth(c, DataGrid::kVisibleWidth);
    grid.setCurrent(1, 1);
    grid.setSelection(1, 1);
    grid.touch();
}

void FillImageTable(DataGrid& grid, const std::vector<ImageEntry>& images) {
    ResetImageTable(grid);
    if (images.empty())
        return;
    // Images beyond kMaxRows − 1 are dropped, so the header plus the data rows never exceed
    // kMaxRows. GPSMatch stays blank until RefreshMatchField runs.
    grid.setRows(int(std::min<size_t>(images.size(), DataGrid::kMaxRows - 1)) + 1);
    for (int r = 1; r < grid.rows(); ++r) {
        grid.setText(r, FileNameColumn, images[size_t(r - 1)].fileName);
        grid.setText(r, InternalDateColumn, images[size_t(r - 1)].dateText);
    }
    grid.touch();
}

std::vector<ImageEntry> ImageEntries(const DataGrid& grid) {
    std::vector<ImageEntry> out;
    // The max(0, …) keeps the reserve from going negative on a grid with no rows.
    out.reserve(size_t(std::max(0, grid.rows() - 1)));
    for (int r = 1; r < grid.rows(); ++r)
        out.push_back({grid.text(r, FileNameColumn), grid.text(r, InternalDateColumn)});
    return out;
}

void RefreshMatchField(DataGrid& grid, const LinkIndex& index, const QString& folder) {
    for (int r = 1; r < grid.rows(); ++r)
        grid.setText(r, GpsMatchColumn, GpsMatchText(index, folder, grid.text(r, FileNameColumn)));
    grid.touch();
}

int MoveImageRow(DataGrid& grid, int row, bool up) {
    const int last = grid.rows() - 1;
    const int other = up ? row - 1 : row + 1;
    // Row 1 cannot move up and the last data row cannot move down, so the header row 0 is never
    // swapped.
    if (row < 1 || row > last || other < 1 || other > last)
        return row;
    const int first = std::min(row, other);
    // The two rows from `first` on are listed in exchanged order, the same listing form
    // SortImageTable passes for the whole table.
    grid.reorderRows(first, {first + 1, first});
    grid.setCurrent(other, 1);
    grid.setSelection(other, grid.cols() - 1);
    grid.touch();
    return other;
}

void DeleteImageRows(DataGrid& grid, int first, int last) {
    // The bounds may come in either order: first=4, last=2 gives rows 2 to 4. The header row and
    // rows past the end are clamped away.
    const int from = std::max(1, std::min(first, last));
    const int to = std::min(grid.rows() - 1, std::max(first, last));
    // One by one from the top, so the last rows are the ones that stay when
    // the table would otherwise run empty.
    for (int n = to - from + 1; n > 0 && grid.rows() > 2; --n)
        grid.removeRow(from);
    // Example: deleting rows 1 to 4 of 4 data rows removes row 1 three times and stops at one data
    // row. That row, the former row 4, becomes current.
    grid.setCurrent(std::min(from, grid.rows() - 1), 1);
    grid.setSelection(grid.row(), 1);
    grid.touch();
}

void SortImageTable(DataGrid& grid, int col, bool descending) {
    // Fewer than two data rows need no sort, and an out-of-range column does nothing.
    if (col < 0 || col >= grid.cols() || grid.rows() < 3)
        return;
    // The order holds the old row numbers 1 … rows−1. Sorted by their texts and handed to
    // reorderRows, it keeps equal texts in their previous order.
    std::vector<int> order(size_t(grid.rows() - 1));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = grid.textView(a, col).compare(grid.textView(b, col), Qt::CaseSensitive);
        return descending ? c > 0 : c < 0;
    });
    grid.reorderRows(1, order);
    grid.touch();
}

QString RenamedFileName(const QString& oldName, const QString& answer) {
    if (answer.isEmpty() || answer.compare(oldName, Qt::CaseInsensitive) == 0)
        return {};
    // The base is the text before the first dot: the answer "beach.old" gives "beach". An answer
    // with a leading dot gives an empty base and no rename.
    const QString base = answer.section(u'.', 0, 0);
    if (base.isEmpty())
        return {};
    // The whole extension stays, however long ("x.jpeg" stays a .jpeg).
    const qsizetype dot = oldName.lastIndexOf(u'.');
    const QString name = dot < 0 ? base : base + oldName.mid(dot);
    // With the old name "IMG_1.jpeg" the result is "beach.jpeg". An old name without a dot takes
    // the base alone. A result equal to the old name, ignoring case, means no rename.
    return name.compare(oldName, Qt::CaseInsensitive) == 0 ? QString() : name;
}

bool TooBigToPreview(std::int64_t bytes) {
    // 5 × 1044 × 1044 = 5,449,680 bytes; a file of exactly that size is still previewed.
    return bytes > std::int64_t(5) * 1044 * 1044;
}

QSize PreviewSize(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty())
        return picture;
    const double w = double(picture.width()) / box.width();
    const double h = double(picture.height()) / box.height();
    double factor = 0;
    // Examples: 4000×3000 in a 640×480 box gives 6.25 both ways, rounded to 6, and is drawn at
    // 666×500 (integer division). 3000×1000 in 600×600 gives w=5 and is drawn at 600×200. 200×100
    // in 400×300 takes h≈0.33, which rounds to 0, so the picture is drawn unscaled.
    if (w > h)
        factor = w > 1 ? w : h;
    else
        factor = h > 1 ? h : w;
    const std::int64_t divisor = text::roundHalfEven(factor);
    if (divisor < 1)
        return picture;
    return {int(picture.width() / divisor), int(picture.height() / divisor)};
}

} // namespace trekora::tools
