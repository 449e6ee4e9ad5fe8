#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace trekora {

class DataGrid;

// The coordinates a whole-table pass has just written into a pair of
// columns, kept as numbers: exactly what reading those cells' texts back
// gives. A writer that follows (the shapefile export) takes them instead of
// parsing the texts again. They are used only while the grid is unchanged
// since they were sealed, and only for the columns they were written to; a
// row without a known point is read from its cells as always.
class KnownPoints {
public:
    // Starts over: table rows 1 … rows of columns xColumn/yColumn, none known.
    void start(int xColumn, int yColumn, int rows);
    void set(int row, double x, double y);
    // From now on the points describe the grid as it is.
    void seal(const DataGrid& grid);
    // Whether the points still describe `grid`'s columns xColumn/yColumn.
    bool describe(const DataGrid& grid, int xColumn, int yColumn) const;
    // The point of table row `row`, when known.
    std::optional<std::pair<double, double>> at(int row) const;
    // Follows the removal of rows: keep[i] tells whether table row i+1 stayed.
    void keepRows(const std::vector<bool>& keep);

private:
    int m_xColumn = -1;
    int m_yColumn = -1;
    std::optional<std::uint64_t> m_revision; // the grid's, when sealed
    std::vector<double> m_x, m_y;
    std::vector<bool> m_known;
};

} // namespace trekora
