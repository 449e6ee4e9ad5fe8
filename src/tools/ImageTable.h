#pragma once

#include "tools/HotlinkMatch.h"
#include "tools/ImageFolder.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace trekora {
class DataGrid;
}

// The hot-link window's image table: a grid with the header row and the
// columns FileName, InternalDate and GPSMatch (column 0 is the grid's row
// number column). It always has at least one data row, blank when the
// folder holds no image.
namespace trekora::tools {

enum ImageColumn { FileNameColumn = 1, InternalDateColumn = 2, GpsMatchColumn = 3 };

void ResetImageTable(DataGrid& grid);
void FillImageTable(DataGrid& grid, const std::vector<ImageEntry>& images);
// The rows in table order.
std::vector<ImageEntry> ImageEntries(const DataGrid& grid);
// Fills the GPSMatch column from the link index.
void RefreshMatchField(DataGrid& grid, const LinkIndex& index, const QString& folder);

// Exchanges a data row with its neighbour; returns the row it moved to, or
// `row` when it cannot move (first row up, last row down).
int MoveImageRow(DataGrid& grid, int row, bool up);
// Removes the rows first … last (either order) while more than one data row remains.
void DeleteImageRows(DataGrid& grid, int first, int last);
// Sorts the data rows by a column's text, with case; stable.
void SortImageTable(DataGrid& grid, int col, bool descending);

// The file name a rename gives: the answer up to its first "." and the old
// name's extension. Empty when nothing is to be done (an empty answer, or
// one equal to the old name ignoring case).
QString RenamedFileName(const QString& oldName, const QString& answer);

// Files over 5 × 1044 × 1044 bytes are not previewed.
bool TooBigToPreview(std::int64_t bytes);
// The size a picture is drawn at in the preview box: both sides divided by
// the larger of the two box ratios (or the smaller, when the picture fits),
// rounded to a whole divisor; a divisor that rounds to 0 draws unscaled.
QSize PreviewSize(QSize picture, QSize box);

} // namespace trekora::tools
