#include "io/AttributeWriter.h"

#include "core/FileNumber.h"
#include "core/TextConventions.h"
#include "shapes/ShapeError.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

namespace trekora {

namespace {

// Why a value was not written into its field as it stood, if it was not.
QString notWrittenReason(const QString& value, const QString& fieldName, CodePage page) {
    const auto entry = catalogueEntry(fieldName);
    if (entry && entry->isNumeric()) {
        if (!text::fileNumber(value))
            return QStringLiteral("is not a number");
        return QStringLiteral("does not fit the field's %1 characters").arg(entry->length);
    }
    if (!codepage::canEncode(value, page))
        return QStringLiteral("has characters that code page %1 cannot hold")
            .arg(QString::fromLatin1(codepage::cpgText(page)));
    return {};
}

// The input record a table row came from when the table is one block of a
// longer input, else the row itself.
std::int64_t inputRecord(const IoContext& io, int row) {
    if (io.block && row >= 1 && size_t(row) <= io.block->rowRecords.size())
        return io.block->rowRecords[size_t(row) - 1];
    return row;
}

} // namespace

AttributeWriter::AttributeWriter(IoContext& io, DBase::Handle dbf)
    : m_io(io), m_dbf(dbf), m_page(DBase::GetCodePage(dbf)) {
    const DataGrid& grid = io.table.grid();
    for (int c = 1; c < grid.cols(); ++c) {
        if (grid.colWidth(c) <= 0)
            continue;
        const QString header = grid.text(0, c);
        const auto entry = catalogueEntry(header);
        // Written under the stored name, so "unused2" reaches its field "unused".
        const QString name = entry ? entry->storedName : header;
        m_columns.push_back({c, name, entry && entry->isNumeric(), DBase::FindFields(dbf, name)});
        m_fields << m_columns.back().fields;
    }
    m_values.resize(qsizetype(m_columns.size()));
}

void AttributeWriter::write(int row) {
    const std::int32_t record = DBase::AppendRecord(m_dbf);
    if (record < 0)
        throw ShapeError(shape_errors::kDeviceIoError, QStringLiteral("Save_DBF"),
                         QStringLiteral("Error Writing Table"));
    const DataGrid& grid = m_io.table.grid();
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_values[qsizetype(i)] = grid.textView(row, m_columns[i].column);
    DBase::WriteRecordFields(m_dbf, record, m_fields, m_values, m_written);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column& column = m_columns[i];
        const QStringView cell = m_values[qsizetype(i)];
        // An empty cell keeps the field blank.
        if ((m_written[i] && (column.numeric || codepage::canEncode(cell, m_page))) ||
            text::trim(cell).isEmpty())
            continue;
        report(row, column);
    }
}

void AttributeWriter::report(int row, const Column& column) const {
    const DataGrid& grid = m_io.table.grid();
    const QString value = grid.text(row, column.column);
    const QString reason = notWrittenReason(value, column.fieldName, m_page);
    if (!reason.isEmpty())
        m_io.report.valueNotWritten(inputRecord(m_io, row), grid.text(0, column.column), value,
                                    reason);
}

} // namespace trekora
