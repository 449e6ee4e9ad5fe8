/*
 * Keeps GPS records in the grid: row 0 holds field names, column 0 holds row numbers, and rows 1
 * onward hold one record each. SetTableType builds the header for a record type.
 * ApplyFieldSettings orders and hides the columns from saved settings, and OptionClicked keeps the
 * type option, the record type and the route defaults in step. AddRecord and AddRecordValues
 * funnel into addRow, which reuses cached header positions (loadColumns) and a cached parsed
 * column list (columnList). m_selection, m_recordCounter and m_recordType are shared by adding,
 * deleting, sorting and copying, so most operations reset or re-sync them when they finish.
 */
#include "table/GpsTable.h"

#include "core/Settings.h"
#include "core/TextConventions.h"
#include "table/FieldSettings.h"
#include "table/RouteDefaults.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace trekora {

namespace {

// "<before><first><middle><second><after>" (no middle nor second when
// `middle` is null) in one allocation: every added row updates the status
// and the selection panel with such a text.
QString countText(const char* before, int first, const char* middle, int second,
                  const char* after) {
    // Each piece is clamped to the space left in the 96-byte buffer, so an over-long text is cut
    // short rather than written past the end. Example: ("", 3, " of ", 10, " Selected") gives "3
    // of 10 Selected".
    char buffer[96];
    char* const end = buffer + sizeof buffer;
    const auto put = [end](char* at, const char* text) {
        const size_t n = std::min(std::strlen(text), size_t(end - at));
        std::memcpy(at, text, n);
        return at + n;
    };
    char* p = put(buffer, before);
    // When the number does not fit, std::to_chars returns the end pointer, so every later put
    // copies nothing.
    p = std::to_chars(p, end, first).ptr;
    if (middle) {
        p = put(p, middle);
        p = std::to_chars(p, end, second).ptr;
    }
    p = put(p, after);
    // Every caller passes plain ASCII literals, so Latin-1 decoding gives the same characters.
    return QString::fromLatin1(buffer, p - buffer);
}

// Error numbers handed to addRecordFailure: the overflow one when the grid or the record counter
// is full, the subscript one when a column list names a column past the grid.
constexpr int kOverflowError = 6;
constexpr int kSubscriptError = 9;
const QString kErrorSource = QStringLiteral("Trekora");

bool isTrue(QStringView cell) {
    // The comparison is case-insensitive, so both the "True" written for blank records and the
    // "true" written by ColorSegments count as a segment start.
    return text::sameText(cell, u"true");
}

} // namespace

// Only a reference is kept, so the host must outlive the table.
GpsTable::GpsTable(TableHost& host) : m_host(host) {}

// --- record types ------------------------------------------------------------

QString GpsTable::ReadTypeOption() const {
    // A stored option that names no record kind reads back as the waypoint key.
    return recordTypeKey(recordKindOf(m_typeOption).value_or(RecordKind::Waypoint));
}

void GpsTable::OptionClicked(const QString& typeKey) {
    // An unknown key is treated as a waypoint, so the option, the shown button and the record type
    // always hold a valid key.
    const RecordKind kind = recordKindOf(typeKey).value_or(RecordKind::Waypoint);
    m_typeOption = recordTypeKey(kind);
    m_host.showTypeOption(m_typeOption);
    // The record type is set before ChangeRecordType because that call returns early on a table
    // with no header, and the type must still change then.
    m_recordType = m_typeOption;
    ChangeRecordType(m_typeOption);
    if (kind == RecordKind::Route)
        Set_RouteDefault(*this);
}

// --- emptying and typing -----------------------------------------------------

void GpsTable::ResetTable() {
    // Leaves two rows, the header and one empty record row, because addRow writes the first record
    // into row 1 instead of appending.
    m_recordCounter = 0;
    m_grid.clearAll();
    m_grid.setRows(2);
    for (int r = 0; r < m_grid.rows(); ++r)
        m_grid.setRowHeight(r, DataGrid::kRowHeight);
    ResetSelection();
    m_host.setControls(ControlState::TableEmptied);
    // Thirty columns of visible width give a headerless table a usable shape until SetTableType
    // sets the real count.
    m_grid.setCols(30);
    for (int c = 1; c < m_grid.cols(); ++c)
        m_grid.setColWidth(c, DataGrid::kVisibleWidth);
    m_grid.setColWidth(0, DataGrid::kRowNumberWidth);
    m_grid.setCurrent(1, 1);
}

bool GpsTable::SetTableType(const QString& typeKey) {
    // Order matters: the reset clears the grid, the names fill row 0 from column 1, field settings
    // then reorder and hide them, and OptionClicked syncs the option and applies route defaults.
    ResetTable();
    const QStringList names = fieldNames(typeKey);
    m_grid.setCols(int(names.size()) + 1);
    for (int i = 0; i < names.size(); ++i)
        m_grid.setText(0, i + 1, names[i]);
    ApplyFieldSettings(typeKey);
    OptionClicked(typeKey);
    return true;
}

// --- adding records ----------------------------------------------------------

bool GpsTable::AddRecord(const QString& values, const QString& columns, const QString&,
                         const QString& delimiter) {
    // Empty values add a blank record. Otherwise the text is split on the delimiter (";" by
    // default), and the views point into `values`, which outlives the call.
    if (values.isEmpty())
        return addRow(nullptr, columns);
    const QString d = delimiter.isEmpty() ? QStringLiteral(";") : delimiter;
    const QList<QStringView> v = QStringView(values).split(d);
    return addRow(&v, columns);
}

bool GpsTable::AddRecordValues(const QList<QStringView>& values, const QString& columns) {
    return addRow(&values, columns);
}

bool GpsTable::addRow(const QList<QStringView>* values, const QString& columns) {
    // With no header yet, the table is first built for the current record type.
    if (!hasHeader()) {
        SetTableType(m_recordType);
        m_host.showTableArea();
    }
    const LoadColumns& columnsOf = loadColumns();
    const int segCol = columnsOf.segment;

    // Row 1 already exists after a reset, so the first record fills it. hasRecords checks its
    // row-number cell, which is written below. Example: with three records rows() is 4, so r is 4
    // and one row is appended.
    int r = 1;
    if (hasRecords()) {
        r = m_grid.rows();
        // At the grid's row limit nothing is appended and an overflow is reported.
        if (r >= DataGrid::kMaxRows) {
            addRecordFailure(kOverflowError, QStringLiteral("Overflow"), true, 0, {});
            return false;
        }
        m_grid.appendRow();
    }
    m_grid.setText(r, 0, QString::number(r));

    if (values) {
        const QList<QStringView>& v = *values;
        const std::vector<int>& cols = columnList(columns);
        const int identCol = columnsOf.ident;
        const int commentCol = columnsOf.comment;
        const int symbolCol = columnsOf.symbol;
        bool identSupplied = false;
        bool commentSupplied = false;
        // The row's cells are gathered and written in one pass.
        std::vector<QStringView>& cells = m_rowTexts;
        // The row starts from its current texts, so columns the list does not name keep what they
        // hold.
        cells.resize(size_t(m_grid.cols()));
        for (int c = 0; c < m_grid.cols(); ++c)
            cells[size_t(c)] = m_grid.textView(r, c);
        // The k-th value goes to the k-th listed column, and surplus values or columns are
        // ignored. Example: columns "2;3;4" with "W1;45;-73" fill cells 2, 3 and 4.
        for (size_t k = 0; k < cols.size() && k < size_t(v.size()); ++k) {
            const int c = cols[k];
            // Column 0 is the row number, and non-positive entries are never written.
            if (c <= 0)
                continue;
            const QStringView t = text::trim(v[qsizetype(k)]);
            // The row stays in the grid with the cells gathered so far, but the record counter is
            // not advanced.
            if (c >= m_grid.cols()) {
                m_grid.setRowTexts(r, cells); // the values before it stay, as they always have
                addRecordFailure(kSubscriptError, QStringLiteral("Subscript out of range"), false,
                                 c, t.toString());
                return false;
            }
            // Ident and comment are tracked so that defaults fill only the ones not supplied. A
            // symbol value also sets the cell picture.
            if (c == identCol)
                identSupplied = true;
            else if (c == commentCol)
                commentSupplied = true;
            else if (c == symbolCol && symbolCol != -1)
                m_grid.setPicture(r, c, GetSymbolPicture(t.toString()));
            cells[size_t(c)] = t;
        }
        m_grid.setRowTexts(r, cells);
        // The default ident is the row number and the default comment is the current time. Each is
        // written only when its column exists.
        if (!identSupplied && identCol > 0)
            m_grid.setText(r, identCol, QString::number(r));
        if (!commentSupplied && commentCol > 0)
            m_grid.setText(r, commentCol,
                           text::formatDate(QDateTime::currentDateTime(), u"hh:mm dd-mmm-yy"));
        // The first row always starts a segment, whatever the values said.
        if (segCol >= 0 && (r == 1 || isTrue(m_grid.textView(r, segCol))))
            ColorSegments(r);
    } else {
        const QString upper = m_recordType.toUpper();
        // A blank record gets, in columns 0 to 6: row number, upper-case type, the key's first
        // character plus row number, and four zeros.
        const QStringList blank = {QString::number(r),
                                   upper,
                                   m_recordType.left(1) + QString::number(r),
                                   "0",
                                   "0",
                                   "0",
                                   "0"};
        for (int c = 0; c < blank.size() && c < m_grid.cols(); ++c)
            m_grid.setText(r, c, blank[c]);
        if (segCol >= 0)
            m_grid.setText(r, segCol, r == 1 ? QStringLiteral("True") : QStringLiteral("False"));
        const int symbolCol = FindColumn(QStringLiteral("Symbol"));
        if (symbolCol >= 0) {
            // The default symbol is 18, the same fallback GetSymbolPicture uses.
            m_grid.setPicture(r, symbolCol, QStringLiteral("*18"));
            m_grid.setText(r, symbolCol, QStringLiteral("18"));
        }
    }

    // The counter is a 16-bit signed value, so at 32767 the add is refused, although the row was
    // already written.
    if (m_recordCounter == std::numeric_limits<std::int16_t>::max()) {
        addRecordFailure(kOverflowError, QStringLiteral("Overflow"), true, 0, {});
        return false;
    }
    ++m_recordCounter;

    setStatus(countText("Loaded ", m_recordCounter, nullptr, 0, " records"));
    m_host.setControls(ControlState::TableHasRecords);
    showSelectionCount(0);
    // Two rows means this was the first record, so the columns are fitted once to its contents.
    if (m_grid.rows() == 2)
        AutoFitColumns(m_grid);
    ResetSelection();
    return true;
}

const GpsTable::LoadColumns& GpsTable::loadColumns() {
    // Column positions are looked up again only when the grid's header generation differs from the
    // stored one.
    if (m_loadColumns.generation != m_grid.headerGeneration())
        m_loadColumns = {m_grid.headerGeneration(), FindColumn(QStringLiteral("new_seg")),
                         FindColumn(QStringLiteral("ident")), FindColumn(QStringLiteral("comment")),
                         FindColumn(QStringLiteral("symbol"))};
    return m_loadColumns;
}

const std::vector<int>& GpsTable::columnList(const QString& columns) {
    // Loaders pass the same list with every record: parse it once.
    if (m_columnListValid && columns == m_columnListText &&
        (!columns.isEmpty() || m_columnListType == m_recordType))
        return m_columnList;
    m_columnList.clear();
    // Entries are rounded half to even. Example: "1;2.5;3.5" gives 1, 2 and 4.
    if (!columns.isEmpty()) {
        for (QStringView c : QStringView(columns).split(u';'))
            m_columnList.push_back(int(text::roundHalfEven(text::val(c))));
    } else {
        // With no list, the columns are 1 to n, one per field of the current type.
        const qsizetype n = fieldNames(m_recordType).size();
        for (int c = 1; c <= n; ++c)
            m_columnList.push_back(c);
    }
    m_columnListText = columns;
    m_columnListType = m_recordType;
    m_columnListValid = true;
    return m_columnList;
}

void GpsTable::addRecordFailure(int errorNumber, const QString& description, bool tableFull,
                                int column, const QString& value) {
    // Nothing is reported while real-time running is active.
    if (m_host.realTimeRunning())
        return;
    TableStatus status{errorNumber, kErrorSource, description};
    if (tableFull)
        status.description += QStringLiteral(".  Table is Full.");
    // Example: an overflow yields "Overflow.  Table is Full.Field: 0, Value: ".
    status.description += QStringLiteral("Field: %1, Value: %2").arg(column).arg(value);
    m_host.reportError(status);
}

QString GpsTable::GetSymbolPicture(const QString& symbolNumber) const {
    // Example: "42" gives "*42" when the host has that icon, otherwise "*18".
    const QString key = '*' + symbolNumber;
    return m_host.hasSymbolIcon(key) ? key : QStringLiteral("*18");
}

// --- deleting ----------------------------------------------------------------

void GpsTable::DeleteSelection() {
    // Rows come from the stored selection, and the shape comes from the grid cursor. There are
    // four cases: everything resets the table, whole rows are removed, whole columns are hidden,
    // and any other block is cleared.
    const int first = m_selection.first;
    const int last = m_selection.last;
    const int colLow = std::min(m_grid.col(), m_grid.colSel());
    const int colHigh = std::max(m_grid.col(), m_grid.colSel());
    const int nRows = std::abs(m_grid.rowSel() - m_grid.row()) + 1;
    const int nCols = std::abs(m_grid.colSel() - m_grid.col()) + 1;

    // The counts are compared with the record rows and data columns, so row 0 and column 0 are
    // left out.
    if (nRows == m_grid.rows() - 1 && nCols == m_grid.cols() - 1) {
        ResetTable();
    } else if (nCols == m_grid.cols() - 1) {
        int deleted = 0;
        // Row `first` is removed repeatedly because the rows below move up into its place.
        for (int i = 0; i < last - first + 1; ++i) {
            // The grid always keeps one record row.
            if (m_grid.rows() <= 2 || first < 1 || first >= m_grid.rows())
                break;
            m_grid.removeRow(first);
            ++deleted;
        }
        ResetSelection();
        renumberRows();
        ClearSelection();
        setStatus(QStringLiteral("Deleted %1 Row(s)").arg(deleted));
        ColorSegments(0);
        // The counter is re-synced to the record rows that remain.
        m_recordCounter = std::int16_t(m_grid.rows() - 1);
    } else if (nRows == m_grid.rows() - 1) {
        setStatus(QStringLiteral("%1 of %2 Columns Selected").arg(nCols).arg(m_grid.cols() - 1));
        // Hiding sets the width to 0. Names found in kKeyFields keep their width.
        for (int c = colLow; c <= colHigh; ++c)
            if (c > 0 && !kKeyFields.contains(m_grid.textView(0, c)))
                m_grid.setColWidth(c, 0);
        ClearSelection();
        // A handler set through setSaveFieldsHandler takes the place of FieldSettings::SaveFields.
        if (m_saveFields)
            m_saveFields(m_recordType);
        else
            FieldSettings::SaveFields(m_recordType, m_grid);
        setStatus(QStringLiteral("Hid Column(s)"));
    } else {
        // Clears only cells of the block. The header row and the row-number column are never
        // touched.
        for (int r = std::max(first, 1); r <= last && r < m_grid.rows(); ++r)
            for (int c = std::max(colLow, 1); c <= colHigh; ++c)
                m_grid.setText(r, c, QString());
        ColorSegments(0);
        setStatus(QString());
    }
}

void GpsTable::renumberRows() {
    // Restores consecutive numbers in column 0 after rows were removed.
    for (int r = 1; r < m_grid.rows(); ++r)
        m_grid.setText(r, 0, QString::number(r));
}

// --- segments ----------------------------------------------------------------

void GpsTable::ToggleSegmentRows(int row) {
    // Acts only on a segment-start row. The rows below it, up to the next row carrying any
    // background, are hidden (height 0) or shown again.
    if (m_grid.rowBackground(row) != kSegmentColour)
        return;
    for (int r = row + 1; r < m_grid.rows(); ++r) {
        if (m_grid.rowBackground(r).has_value())
            break;
        m_grid.setRowHeight(r, m_grid.rowHeight(r) != 0 ? 0 : DataGrid::kRowHeight);
    }
    m_grid.setCurrent(row, m_grid.col());
}

// A row below 1 means the whole table, with the host marked busy. Otherwise only that row is
// recoloured.
void GpsTable::ColorSegments(int row) {
    const int segCol = FindColumn(QStringLiteral("new_seg"));
    // Without a new_seg column, or with it in column 0, every record row is painted plain.
    if (segCol <= 0) {
        for (int r = 1; r < m_grid.rows(); ++r)
            m_grid.setRowBackground(r, kPlainColour);
        return;
    }
    const bool wholeTable = row < 1;
    const int from = wholeTable ? 1 : row;
    const int to = wholeTable ? m_grid.rows() - 1 : row;
    if (wholeTable)
        m_host.setBusy(true);
    const auto kind = currentRecordKind();
    const bool segmentType = kind == RecordKind::Track || kind == RecordKind::Route;
    for (int i = from; i <= to && i < m_grid.rows(); ++i) {
        setStatus(QStringLiteral("Updating Color for Record ") + QString::number(i));
        // Row 1 is forced to start a segment, and empty flags become "false".
        if (i == 1)
            m_grid.setText(1, segCol, QStringLiteral("true"));
        else if (m_grid.isEmpty(i, segCol))
            m_grid.setText(i, segCol, QStringLiteral("false"));
        // Only tracks and routes show segment colour. Other kinds lose it.
        if (segmentType && isTrue(m_grid.textView(i, segCol)))
            m_grid.setRowBackground(i, kSegmentColour);
        else if (m_grid.rowBackground(i) == kSegmentColour)
            m_grid.setRowBackground(i, kPlainColour);
    }
    if (wholeTable)
        m_host.setBusy(false);
    // Route defaults are re-applied after recolouring when the option is route.
    if (recordKindOf(ReadTypeOption()) == RecordKind::Route)
        Set_RouteDefault(*this);
    setStatus(QString());
}

// --- columns -----------------------------------------------------------------

void GpsTable::ApplyFieldSettings(const QString& typeKey) {
    // An empty key falls back to the option's type. A stored string that is not usable is
    // regenerated, then read again.
    m_recordType = typeKey.isEmpty() ? ReadTypeOption() : typeKey;
    QString s = Settings::get(QStringLiteral("fields"), m_recordType);
    if (!FieldSettings::isUsable(s)) {
        FieldSettings::SetFieldSettings(m_recordType);
        s = Settings::get(QStringLiteral("fields"), m_recordType);
    }
    // Settings read "name:flag,…". Example: header "#,type,ident,lat" with "ident:1,lat:1" moves
    // ident to column 1 and lat to column 2, giving sources [0,2,3,1]. The resize then keeps
    // [0,2,3] and drops type.
    if (!s.isEmpty()) {
        // Work out the final arrangement on the header names first, then move
        // the cells once: moving column by column would copy the table once
        // per field.
        std::vector<int> sources(static_cast<size_t>(m_grid.cols()));
        QStringList names;
        for (int c = 0; c < m_grid.cols(); ++c) {
            sources[size_t(c)] = c;
            names << m_grid.text(0, c);
        }
        std::vector<int> widths = {DataGrid::kRowNumberWidth};
        const QStringList items = s.split(',');
        for (int i = 1; i <= items.size(); ++i) {
            const QString& item = items[i - 1];
            const QString name = item.section(':', 0, 0);
            const QString flag = item.section(':', 1);
            int c = -1;
            // Names match without regard to case. With several matches, the last one wins.
            for (int k = 0; k < names.size(); ++k)
                if (text::sameText(names[k], name))
                    c = k;
            // A name not yet in the header becomes a new column with source -1, named below.
            if (c == -1) {
                sources.push_back(-1);
                names << name;
                c = int(names.size()) - 1;
            }
            if (c != i) {
                const int source = sources[size_t(c)];
                const QString movedName = names[c];
                sources.erase(sources.begin() + c);
                names.removeAt(c);
                // The target is clamped because removing an entry may leave fewer names than i.
                const int at = std::min(i, int(names.size()));
                sources.insert(sources.begin() + at, source);
                names.insert(at, movedName);
            }
            // Flag "1" makes the column visible. Any other flag hides it with width 0.
            widths.push_back(flag == QLatin1String("1") ? DataGrid::kVisibleWidth : 0);
        }
        // Columns the settings do not name are dropped from the end.
        sources.resize(size_t(items.size()) + 1, -1);
        names = names.mid(0, items.size() + 1);
        while (names.size() < qsizetype(sources.size()))
            names << QString();
        m_grid.rearrangeColumns(sources);
        for (int c = 0; c < m_grid.cols(); ++c) {
            if (sources[size_t(c)] < 0)
                m_grid.setText(0, c, names[c]);
            m_grid.setColWidth(c, widths[size_t(c)]);
        }
    }
    m_grid.setColWidth(0, DataGrid::kRowNumberWidth);
    AutoFitColumns(m_grid);
}

// The controls are refreshed even when there is no header, or the key is empty and nothing else
// happens.
void GpsTable::ChangeRecordType(const QString& typeKey) {
    // Save, Upload and Empty Table are only offered while there are records.
    if (hasRecords())
        m_host.setControls(ControlState::TableHasRecords);
    if (!hasHeader() || typeKey.isEmpty())
        return;
    ApplyFieldSettings(typeKey);
    const QString upper = typeKey.toUpper();
    // Column 1 of every record gets the upper-case key.
    for (int r = 1; r < m_grid.rows(); ++r)
        m_grid.setText(r, 1, upper);
    ColorSegments(0);
    AutoFitColumns(m_grid);
}

int GpsTable::FindColumn(const QString& fieldName, const DataGrid& grid) {
    return grid.findHeader(fieldName);
}

QString GpsTable::GetFieldList(const QString& typeKey, bool visibleOnly) const {
    // Without visibleOnly, the catalogue's list for the type is returned. Otherwise the names of
    // columns with nonzero width are joined by ';'.
    if (!visibleOnly)
        return trekora::GetFieldList(typeKey);
    QStringList names;
    for (int c = 1; c < m_grid.cols(); ++c)
        if (m_grid.colWidth(c) != 0)
            names << m_grid.text(0, c);
    return names.join(';');
}

QString GpsTable::GetRowValues(int row, bool visibleOnly) const {
    QString out;
    bool first = true;
    // Values are joined by ';' from column 1.
    for (int c = 1; c < m_grid.cols(); ++c) {
        if (visibleOnly && m_grid.colWidth(c) <= 0)
            continue;
        QStringView t = m_grid.textView(row, c);
        // For record rows only, a numeric catalogue field holding non-numeric text is sent as "0".
        // Example: "abc" becomes "0".
        if (row > 0) {
            const auto entry = catalogueEntry(m_grid.text(0, c));
            if (entry && entry->isNumeric() && !text::isNumeric(t))
                t = u"0";
        }
        if (!first)
            out += ';';
        out += t;
        first = false;
    }
    return out;
}

bool GpsTable::ColumnsFilled(const DataGrid& grid, const std::vector<int>& columns,
                             const QString& kind) const {
    // Rows come from the selection, or all records when none is set. An empty column list yields
    // true.
    const auto [first, last] = GetRowRange(grid);
    const bool numbers = kind == QLatin1String("number");
    // A column outside the grid fails at once.
    for (int c : columns)
        if (c < 0 || c >= grid.cols())
            return false;
    for (int r = first; r <= last && r < grid.rows(); ++r) {
        for (int c : columns) {
            const QStringView t = grid.textView(r, c);
            // A blank cell fails, and under "number" so does a non-numeric one.
            if (t.trimmed().isEmpty() || (numbers && !text::isNumeric(t)))
                return false;
        }
    }
    return true;
}

void GpsTable::AutoFitColumns(DataGrid& grid) {
    // Hidden columns (width 0) are skipped, so they stay hidden.
    for (int c = 0; c < grid.cols(); ++c)
        if (grid.colWidth(c) != 0)
            AutoFitColumn(grid, c);
}

namespace {
GpsTable::CharacterWidths& fontCharacterWidths() {
    // One function shared by every table and grid, replaced through setCharacterWidths.
    static GpsTable::CharacterWidths widths;
    return widths;
}
} // namespace

void GpsTable::setCharacterWidths(CharacterWidths widths) {
    fontCharacterWidths() = std::move(widths);
}

void GpsTable::AutoFitColumn(DataGrid& grid, int col, int narrow, int wide) {
    const CharacterWidths& font = fontCharacterWidths();
    // Font widths are used only when a width function is set and neither width is given.
    const bool byFont = font && narrow <= 0 && wide <= 0;
    narrow = narrow > 0 ? narrow : 88;
    wide = wide > 0 ? wide : 110;
    int widest = 0;
    for (int r = 0; r < grid.rows(); ++r) {
        int width = 0;
        for (QChar ch : grid.textView(r, col))
            width += byFont ? font(ch) : (ch >= 'a' && ch <= 'z') ? narrow : wide;
        widest = std::max(widest, width);
    }
    // 250 twips of padding are added. Example: "abc" with the defaults sums 264, so the width
    // becomes 514. A text of width under 2 gives 250.
    grid.setColWidth(col, widest < 2 ? 250 : widest + 250);
}

// --- selection ---------------------------------------------------------------

void GpsTable::ResetSelection() {
    // A count of 0 makes GetRowRange use every record.
    m_selection = {1, m_grid.rows() - 1, 0};
}

std::array<int, 3> GpsTable::UpdateSelection() {
    const int first = std::min(m_grid.row(), m_grid.rowSel());
    const int last = std::max(m_grid.row(), m_grid.rowSel());
    int nRows = std::abs(m_grid.rowSel() - m_grid.row()) + 1;
    const int nCols = std::abs(m_grid.colSel() - m_grid.col()) + 1;
    // Rows count only when the selection spans every data column. Example: cols() 10 with columns
    // 1 to 9 selected keeps the row count.
    if (nCols + 1 != m_grid.cols())
        nRows = 0;
    showSelectionCount(nRows);
    m_selection = {first, last, nRows};
    return {first, last, nRows};
}

std::array<int, 2> GpsTable::GetRowRange(const DataGrid& grid) const {
    // The range comes from this table's stored selection even when another grid is passed. Only
    // the fallback uses that grid's rows.
    if (m_selection.count < 1)
        return {1, grid.rows() - 1};
    return {m_selection.first, m_selection.last};
}

void GpsTable::ClearSelection() {
    // Moves the cursor to the first data cell, which also collapses the grid's selection.
    m_grid.setCurrent(1, 1);
    setStatus(QStringLiteral("Selection Cleared"));
    showSelectionCount(0);
    ResetSelection();
}

QString GpsTable::selectionPanelText(int selected) const {
    // Example: 3 of 10 records gives "3 of 10 Selected".
    return countText("", selected, " of ", m_grid.rows() - 1, " Selected");
}

void GpsTable::showSelectionCount(int selected) {
    m_host.setSelectionPanel(selectionPanelText(selected));
}

double GpsTable::FirstNumber(const QString& text) {
    // Parsing starts at the first digit, so a sign before it is not included. Text without digits
    // gives 0.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isDigit())
            return text::val(QStringView(text).mid(i));
    return 0.0;
}

// --- editing -----------------------------------------------------------------

void GpsTable::WriteBlock(int firstRow, int lastRow, int colLow, int colHigh, const QString& value,
                          const QString& picture) {
    // Reversed corners are swapped. Row 0 and column 0 are excluded, and the block is clamped to
    // the grid.
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (colLow > colHigh)
        std::swap(colLow, colHigh);
    for (int r = std::max(firstRow, 1); r <= lastRow && r < m_grid.rows(); ++r) {
        for (int c = std::max(colLow, 1); c <= colHigh && c < m_grid.cols(); ++c) {
            m_grid.setText(r, c, value);
            if (!picture.isEmpty())
                m_grid.setPicture(r, c, picture);
        }
    }
}

void GpsTable::SortByColumn(int col) {
    // Sorts only waypoints, on a data column, with at least two records.
    if (currentRecordKind() != RecordKind::Waypoint || col < 1 || col >= m_grid.cols() ||
        m_grid.rows() < 3)
        return;
    // Sorting works on row indexes 1 to n. The grid reorders its rows once at the end.
    std::vector<int> order(size_t(m_grid.rows() - 1));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i) + 1;
    // The generic comparison: numbers by value when both cells are numbers,
    // otherwise text without regard to case.
    auto less = [this, col](int a, int b) {
        // The rule is decided per pair: "9" sorts before "10" numerically, but "10" against "a"
        // compares as text.
        const QStringView ta = m_grid.textView(a, col);
        const QStringView tb = m_grid.textView(b, col);
        if (text::isNumeric(ta) && text::isNumeric(tb))
            return text::val(ta) < text::val(tb);
        return ta.compare(tb, Qt::CaseInsensitive) < 0;
    };
    // A stable sort keeps equal rows in their current order in both directions.
    if (m_sortDescending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
    // The direction alternates. The first call sorts descending.
    m_sortDescending = !m_sortDescending;
    m_grid.reorderRows(1, order);
}

// --- clipboard ---------------------------------------------------------------

void GpsTable::CopySelection(const DataGrid& grid, const QString& fileNamePrefix) {
    const int rowLow = std::min(grid.row(), grid.rowSel());
    const int rowHigh = std::max(grid.row(), grid.rowSel());
    const int colLow = std::min(grid.col(), grid.colSel());
    const int colHigh = std::max(grid.col(), grid.colSel());
    // Record cells in the FileName column get the prefix. The header cell does not.
    const int fileNameCol = fileNamePrefix.isEmpty() ? -1 : FindColumn("FileName", grid);
    QString out;
    for (int r = rowLow; r <= rowHigh; ++r) {
        for (int c = colLow; c <= colHigh; ++c) {
            if (c > colLow)
                out += '\t';
            if (c == fileNameCol && r > 0)
                out += fileNamePrefix;
            out += grid.textView(r, c);
        }
        // Cells are separated by tabs and rows end with CR LF.
        out += QStringLiteral("\r\n");
    }
    // The clipboard is emptied before the new text is set.
    m_host.setClipboardText(QString());
    m_host.setClipboardText(out);
}

void GpsTable::PasteClipboard(DataGrid& grid) {
    const QString clip = m_host.clipboardText();
    // An empty clipboard changes nothing.
    if (clip.isEmpty())
        return;
    // Windows programs end lines with CR LF, editors on this desktop with LF.
    if (!clip.contains(u'\n')) {
        // Text without a line end goes whole into the current cell, tabs included.
        grid.setText(grid.row(), grid.col(), clip);
        return;
    }
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    // Lines split at CR LF or LF.
    QStringList lines = clip.split(lineEnd);
    // The piece after the last line end is the empty rest of a text that ends
    // with one; a last line without its line end is pasted like the others.
    if (lines.last().isEmpty())
        lines.removeLast();
    // Hidden rows (height 0) and hidden columns (width 0) are stepped over. The skip counts
    // accumulate, so later lines and cells continue after them. Example: "a\tb" pasted at column 3
    // with column 4 hidden puts b in column 5.
    int rowSkip = 0;
    for (int k = 0; k < lines.size(); ++k) {
        // The stop checks ignore the skips, so a target can still pass the grid's end.
        if (grid.rowSel() + k >= grid.rows())
            break;
        int target = grid.rowSel() + k + rowSkip;
        while (target < grid.rows() && grid.rowHeight(target) == 0) {
            ++rowSkip;
            ++target;
        }
        // The first line goes to the anchor row rowSel, and cells start at the anchor column
        // colSel.
        const QStringList cells = lines[k].split('\t');
        int colSkip = 0;
        for (int j = 0; j < cells.size(); ++j) {
            if (grid.colSel() + j >= grid.cols())
                break;
            int col = grid.colSel() + j + colSkip;
            while (col < grid.cols() && grid.colWidth(col) == 0) {
                ++colSkip;
                ++col;
            }
            grid.setText(target, col, cells[j]); // out of range is ignored
        }
    }
}

} // namespace trekora
