#pragma once

#include <QHash>
#include <QString>

// One accepted live position as the logging layers take it: the values of
// its real-time row by field name, and where the row sits in the GPS data
// table. A position the table could not take (a full table) is logged all
// the same from these values.

namespace trekora::realtime {

struct LiveRow {
    int tableRow = -1;              // -1: not in the table
    QHash<QString, QString> values; // by lower-case field name, trimmed

    QString value(const QString& fieldName) const { return values.value(fieldName.toLower()); }
};

} // namespace trekora::realtime
