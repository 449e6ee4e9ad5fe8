/*
 * Holds numeric x/y points for table rows of one column pair, and the grid revision at the time
 * they were sealed. Callers run start, then set for each row, then seal. describe checks that the
 * revision, the column pair and the row count still match before at may be trusted. keepRows keeps
 * the vectors aligned with the table after rows are deleted.
 */
#include "table/KnownPoints.h"

#include "table/DataGrid.h"

#include <algorithm>

namespace trekora {

void KnownPoints::start(int xColumn, int yColumn, int rows) {
    m_xColumn = xColumn;
    m_yColumn = yColumn;
    m_revision.reset();
    // A negative row count gives empty storage, so every later set or at falls out of range.
    const size_t n = size_t(std::max(rows, 0));
    m_x.assign(n, 0.0);
    m_y.assign(n, 0.0);
    m_known.assign(n, false);
}

void KnownPoints::set(int row, double x, double y) {
    // Table rows are 1-based, so row 1 is index 0, and rows outside the range given to start are
    // ignored.
    if (row < 1 || size_t(row) > m_known.size())
        return;
    m_x[size_t(row) - 1] = x;
    m_y[size_t(row) - 1] = y;
    m_known[size_t(row) - 1] = true;
}

void KnownPoints::seal(const DataGrid& grid) {
    m_revision = grid.revision();
}

bool KnownPoints::describe(const DataGrid& grid, int xColumn, int yColumn) const {
    return m_revision && *m_revision == grid.revision() && xColumn == m_xColumn &&
           yColumn == m_yColumn && size_t(grid.rows() - 1) == m_known.size();
}

std::optional<std::pair<double, double>> KnownPoints::at(int row) const {
    if (row < 1 || size_t(row) > m_known.size() || !m_known[size_t(row) - 1])
        return std::nullopt;
    return std::pair(m_x[size_t(row) - 1], m_y[size_t(row) - 1]);
}

void KnownPoints::keepRows(const std::vector<bool>& keep) {
    size_t kept = 0;
    for (size_t i = 0; i < m_known.size(); ++i) {
        // Rows past the end of keep count as kept; for example, keep {true, false} over three
        // points leaves rows 1 and 3.
        if (i < keep.size() && !keep[i])
            continue;
        m_x[kept] = m_x[i];
        m_y[kept] = m_y[i];
        m_known[kept] = m_known[i];
        ++kept;
    }
    m_x.resize(kept);
    m_y.resize(kept);
    m_known.resize(kept);
}

} // namespace trekora
