/*
 * Implements the grid's editing operations on a vector of rows, each holding its cells in a
 * RowCells block along with its pictures, colour and height. Each mutating method ignores
 * out-of-range row or column arguments and then calls touch, so views see a new revision. Changes
 * that can alter row 0 or the column set call headerChanged, which drops the lazily built index
 * findHeader answers from. Operations that shrink or rebuild the grid end with clampCursor, so the
 * current cell and the selection end stay inside it.
 */
#include "table/DataGrid.h"

#include <algorithm>

namespace trekora {

DataGrid::DataGrid() {
    // Columns are set before rows, so the two blank rows are built with 30 cells; column 0 then
    // gets the narrower row-number width.
    setCols(30);
    setRows(2);
    m_widths[0] = kRowNumberWidth;
}

DataGrid::Row DataGrid::blankRow() const {
    Row row;
    row.cells.clear(m_cols);
    return row;
}

void DataGrid::setRows(int rows) {
    // At least one row remains and no more than kMaxRows; existing rows keep their contents and
    // added ones are blank.
    rows = std::clamp(rows, 1, kMaxRows);
    m_rows.resize(size_t(rows), blankRow());
    headerChanged();
    clampCursor();
    touch();
}

void DataGrid::setCols(int cols) {
    cols = std::max(cols, 1);
    // An unchanged count returns without touching the revision.
    if (cols == m_cols)
        return;
    for (Row& row : m_rows) {
        if (cols < m_cols)
            std::erase_if(row.pictures, [cols](const auto& p) { return p.first >= cols; });
        row.cells.resize(m_cols, cols);
    }
    // New columns get the default visible width; existing widths are kept.
    m_widths.resize(size_t(cols), kVisibleWidth);
    m_cols = cols;
    headerChanged();
    clampCursor();
    touch();
}

int DataGrid::appendRow() {
    // Returns -1 instead of growing past kMaxRows; the header index stays valid because row 0 is
    // untouched.
    if (rows() >= kMaxRows)
        return -1;
    m_rows.push_back(blankRow());
    touch();
    return rows() - 1;
}

void DataGrid::removeRow(int row) {
    // The last remaining row is never removed. Removing row 0 makes the old row 1 the header,
    // hence the index reset.
    if (row < 0 || row >= rows() || rows() <= 1)
        return;
    m_rows.erase(m_rows.begin() + row);
    if (row == 0)
        headerChanged();
    clampCursor();
    touch();
}

QStringView DataGrid::textView(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return {};
    return m_rows[size_t(row)].cells.cell(m_cols, col);
}

int DataGrid::findHeader(QStringView name) const {
    // The index is rebuilt on the first lookup after a header change and keeps one entry per
    // lower-cased name.
    if (!m_headerIndexValid) {
        m_headerIndex.clear();
        // Later columns overwrite earlier ones: the last match wins.
        for (int c = 0; c < m_cols; ++c) {
            const QString key = textView(0, c).toString().toLower();
            // A linear search keeps entries in order of first appearance; for example, "Lat" in
            // column 2 and "lat" in column 5 leave one entry holding 5.
            auto it = std::find_if(m_headerIndex.begin(), m_headerIndex.end(),
                                   [&](const auto& entry) { return entry.first == key; });
            if (it != m_headerIndex.end())
                it->second = c;
            else
                m_headerIndex.emplace_back(key, c);
        }
        m_headerIndexValid = true;
    }
    for (const auto& [key, col] : m_headerIndex)
        if (key.size() == name.size() && QStringView(key).compare(name, Qt::CaseInsensitive) == 0)
            return col;
    return -1;
}

QString DataGrid::text(int row, int col) const {
    return textView(row, col).toString();
}

void DataGrid::setText(int row, int col, QStringView text) {
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return;
    m_rows[size_t(row)].cells.setCell(m_cols, col, text);
    if (row == 0)
        headerChanged();
    touch();
}

void DataGrid::setRowTexts(int row, const std::vector<QStringView>& texts) {
    if (row < 0 || row >= rows())
        return;
    m_rows[size_t(row)].cells.assign(m_cols, texts);
    if (row == 0)
        headerChanged();
    touch();
}

void DataGrid::moveColumn(int from, int to) {
    // Builds the identity order and moves one index; with 4 columns, from 1 to 3, [0,1,2,3]
    // becomes [0,2,3] and then [0,2,3,1].
    if (from == to || from < 0 || to < 0 || from >= m_cols || to >= m_cols)
        return;
    std::vector<int> order(static_cast<size_t>(m_cols));
    for (int c = 0; c < m_cols; ++c)
        order[size_t(c)] = c;
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, from);
    rearrangeColumns(order);
}

void DataGrid::rearrangeColumns(const std::vector<int>& sources) {
    const int newCols = std::max(int(sources.size()), 1);
    // An empty `sources` still yields one column, blank because its padded source is -1.
    std::vector<int> padded = sources;
    padded.resize(size_t(newCols), -1);
    for (Row& row : m_rows) {
        row.cells.rearrange(m_cols, padded);
        std::vector<std::pair<int, QString>> pictures;
        for (auto& [col, key] : row.pictures) {
            // A picture follows its column to the first new position that takes it; pictures of
            // columns no new column takes are dropped.
            const auto it = std::find(sources.begin(), sources.end(), col);
            if (it != sources.end())
                pictures.emplace_back(int(it - sources.begin()), std::move(key));
        }
        row.pictures = std::move(pictures);
    }
    std::vector<int> widths(size_t(newCols), kVisibleWidth);
    for (int c = 0; c < newCols && c < int(sources.size()); ++c)
        if (sources[size_t(c)] >= 0 && sources[size_t(c)] < m_cols)
            widths[size_t(c)] = m_widths[size_t(sources[size_t(c)])];
    m_widths = std::move(widths);
    m_cols = newCols;
    headerChanged();
    clampCursor();
    touch();
}

void DataGrid::reorderRows(int first, const std::vector<int>& order) {
    if (first < 0 || first + int(order.size()) > rows())
        return;
    std::vector<Row> moved;
    // Rows are moved out into `moved` before any is written back, so each is read before its old
    // slot can be overwritten.
    moved.reserve(order.size());
    for (int old : order)
        moved.push_back(std::move(m_rows[size_t(old)]));
    std::move(moved.begin(), moved.end(), m_rows.begin() + first);
    // Only a range starting at row 0 can change the header.
    if (first <= 0)
        headerChanged();
    touch();
}

std::optional<Rgb> DataGrid::rowBackground(int row) const {
    if (row < 0 || row >= rows())
        return std::nullopt;
    return m_rows[size_t(row)].background;
}

void DataGrid::setRowBackground(int row, std::optional<Rgb> colour) {
    if (row < 0 || row >= rows())
        return;
    m_rows[size_t(row)].background = colour;
    touch();
}

QString DataGrid::picture(int row, int col) const {
    if (row < 0 || row >= rows())
        return {};
    for (const auto& [c, key] : m_rows[size_t(row)].pictures)
        if (c == col)
            return key;
    return {};
}

void DataGrid::setPicture(int row, int col, const QString& key) {
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return;
    auto& pictures = m_rows[size_t(row)].pictures;
    // At most one picture is kept per cell; an empty key only removes the existing one.
    std::erase_if(pictures, [col](const auto& p) { return p.first == col; });
    if (!key.isEmpty())
        pictures.emplace_back(col, key);
    touch();
}

void DataGrid::clearAll() {
    // Counts, widths, heights and the cursor stay as they are; only contents are cleared.
    headerChanged();
    for (Row& row : m_rows) {
        row.cells.clear(m_cols);
        row.pictures.clear();
        row.background.reset();
    }
    touch();
}

void DataGrid::setCurrent(int row, int col) {
    // Clamping to rows()-1 and m_cols-1 is valid because both counts are at least 1; setting the
    // current cell collapses the selection onto it.
    m_row = m_rowSel = std::clamp(row, 0, rows() - 1);
    m_col = m_colSel = std::clamp(col, 0, m_cols - 1);
    touch();
}

void DataGrid::setSelection(int rowSel, int colSel) {
    m_rowSel = std::clamp(rowSel, 0, rows() - 1);
    m_colSel = std::clamp(colSel, 0, m_cols - 1);
    touch();
}

void DataGrid::clampCursor() {
    // Positions are only lowered, as this runs after the grid shrinks; the max keeps the bounds
    // non-negative.
    const int lastRow = std::max(rows() - 1, 0);
    const int lastCol = std::max(m_cols - 1, 0);
    m_row = std::min(m_row, lastRow);
    m_rowSel = std::min(m_rowSel, lastRow);
    m_col = std::min(m_col, lastCol);
    m_colSel = std::min(m_colSel, lastCol);
}

} // namespace trekora
