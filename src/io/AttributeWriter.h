#pragma once

#include "core/CodePage.h"
#include "io/IoContext.h"
#include "shapes/DBase.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

namespace trekora {

// Writes table rows as records of a dBASE table: every visible column into
// the field stored under its name. The fields are looked up once, and each
// row is written as one record without copying its cells. A non-empty value
// that does not go in as it stands is reported in io.report (by input record
// and column), never silently turned into 0 or "?".
class AttributeWriter {
public:
    // `dbf` is open and has its fields (an append adds them first).
    AttributeWriter(IoContext& io, DBase::Handle dbf);

    // Appends the record of table row `row`; throws ShapeError when the
    // table takes no record.
    void write(int row);

private:
    struct Column {
        int column;
        QString fieldName;
        bool numeric = false;
        QList<int> fields; // where its values go in the table
    };

    void report(int row, const Column& column) const;

    IoContext& m_io;
    DBase::Handle m_dbf;
    CodePage m_page;
    std::vector<Column> m_columns;
    QList<QList<int>> m_fields;
    QList<QStringView> m_values;
    std::vector<bool> m_written;
};

} // namespace trekora
