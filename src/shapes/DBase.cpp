/*
 * Implements the handle-based dBASE routines on top of DbfTable objects held in a process-wide
 * map. CreateDBF and OpenDBF build a DbfTable, then registerTable hands out the lowest unused
 * positive handle. Every other routine looks the handle up and reports an unknown one through its
 * result. AddField, AppendRecord and WriteField first pass CheckVersion, which raises a question
 * notice for tables above version 3; WriteRecordFields asks per value for such tables. CloseDBF
 * writes pending data through DbfTable::close and drops the table from the map.
 */
#include "shapes/DBase.h"

#include "core/AppPaths.h"
#include "core/TextConventions.h"
#include "shapes/DbfField.h"
#include "shapes/DbfTable.h"
#include "shapes/ShapeNotice.h"

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace trekora::DBase {

namespace {

using Tables = std::map<Handle, std::unique_ptr<DbfTable>>;

// Open tables by handle. Tables still open at exit are written out when this
// map is destroyed.
Tables& tables() {
    static Tables open;
    return open;
}

DbfTable* find(Handle handle) {
    const auto it = tables().find(handle);
    return it == tables().end() ? nullptr : it->second.get();
}

// The lowest free handle, as file numbers are handed out.
Handle registerTable(std::unique_ptr<DbfTable> table) {
    // Walks the sorted keys from 1 and stops at the first gap: with handles 1, 2 and 4 open the
    // loop breaks at 4 and returns 3; with 1 to 3 open it returns 4. When every handle up to the
    // maximum is taken, kNoHandle is returned and the table is destroyed with its unique_ptr.
    Handle handle = 1;
    for (const auto& entry : tables()) {
        if (entry.first != handle)
            break;
        if (handle == std::numeric_limits<Handle>::max())
            return kNoHandle;
        ++handle;
    }
    tables().emplace(handle, std::move(table));
    return handle;
}

} // namespace

Handle CreateDBF(const QString& path, const QStringList& specs, CodePage page) {
    QList<DbfField> fields;
    for (const QString& spec : specs) {
        const auto field = DbfField::fromSpec(spec, true);
        // One invalid spec fails the whole call before KillFile runs, so an existing file at path
        // survives.
        if (!field)
            return kNoHandle;
        fields.append(*field);
    }
    KillFile(path);
    auto table = std::make_unique<DbfTable>();
    if (!table->create(path, fields, page))
        return kNoHandle;
    return registerTable(std::move(table));
}

Handle OpenDBF(const QString& path) {
    auto table = std::make_unique<DbfTable>();
    if (!table->open(path))
        return kNoHandle;
    return registerTable(std::move(table));
}

bool CloseDBF(Handle handle) {
    const auto it = tables().find(handle);
    if (it == tables().end())
        return false;
    // The entry is erased even when close fails, so the handle is freed and can be handed out
    // again either way.
    const bool closed = it->second->close();
    tables().erase(it);
    return closed;
}

CodePage GetCodePage(Handle handle) {
    DbfTable* table = find(handle);
    // An unknown handle gives Windows-1252, the same default DbfTable::open starts from.
    return table ? table->codePage() : CodePage::Windows1252;
}

std::int32_t GetRecordCount(Handle handle) {
    DbfTable* table = find(handle);
    // -1 both for an unknown handle and for a header that cannot be read.
    return table ? table->recordCount() : -1;
}

QStringList GetFields(Handle handle) {
    DbfTable* table = find(handle);
    // fields() is null when the field list cannot be read, which becomes the empty list.
    const QList<DbfField>* fields = table ? table->fields() : nullptr;
    if (!fields)
        return {};
    QStringList specs;
    for (const DbfField& field : *fields)
        specs.append(field.spec());
    return specs;
}

QList<QStringList> ReadRecords(Handle handle, std::int32_t recordNumber, QList<bool>* deleted) {
    DbfTable* table = find(handle);
    return table ? table->readRecords(recordNumber, deleted) : QList<QStringList>();
}

QList<QStringList> ReadRecordRange(Handle handle, std::int32_t firstRecord, std::int32_t count,
                                   QList<bool>* deleted) {
    DbfTable* table = find(handle);
    return table ? table->readRecordRange(firstRecord, count, deleted) : QList<QStringList>();
}

bool AddField(Handle handle, const QString& spec) {
    DbfTable* table = find(handle);
    // CheckVersion asks on every call, so a later-version table raises its question once per
    // AddField, AppendRecord or WriteField.
    if (!table || !CheckVersion(handle))
        return false;
    const auto field = DbfField::fromSpec(spec, false);
    return field && table->addField(*field);
}

std::int32_t AppendRecord(Handle handle) {
    DbfTable* table = find(handle);
    if (!table || !CheckVersion(handle))
        return -1;
    return table->appendRecord();
}

bool WriteField(Handle handle, const QString& fieldName, std::int32_t recordNumber,
                const QString& value) {
    DbfTable* table = find(handle);
    if (!table || !CheckVersion(handle))
        return false;
    return table->writeField(fieldName, recordNumber, value);
}

QList<int> FindFields(Handle handle, const QString& fieldName) {
    DbfTable* table = find(handle);
    return table ? table->fieldPositions(fieldName) : QList<int>();
}

void WriteRecordFields(Handle handle, std::int32_t recordNumber, const QList<QList<int>>& fields,
                       const QList<QStringView>& values, std::vector<bool>& written) {
    // Sized to values and all false first, so an unknown handle leaves every entry false.
    written.assign(size_t(values.size()), false);
    DbfTable* table = find(handle);
    if (!table)
        return;
    // Up to version 3 CheckVersion would pass without asking, so the whole record goes through the
    // table's one-call path.
    if (table->version() <= 3) {
        table->writeRecordFields(recordNumber, fields, values, written);
        return;
    }
    // A later version asks before every value, as WriteField does.
    for (qsizetype i = 0; i < values.size() && i < fields.size(); ++i)
        written[size_t(i)] =
            CheckVersion(handle) && table->writeFieldsAt(fields[i], recordNumber, values[i]);
}

bool KillFile(const QString& path) {
    // The result of remove is dropped: a missing file and a failed delete both give true.
    QFile::remove(path);
    return true;
}

QString GetTempDir() {
    QString dir = AppPaths::privateTempDir();
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

bool DirExists(const QString& path) {
#ifdef Q_OS_UNIX
    // Appending "/." makes stat look inside the entry, so "maps" becomes "maps/." and a regular
    // file fails with ENOTDIR instead of succeeding.
    const QString lookedUp = path.endsWith('/') ? path + '.' : path + QStringLiteral("/.");
    struct stat status {};
    if (::stat(QFile::encodeName(lookedUp).constData(), &status) == 0)
        return S_ISDIR(status.st_mode);
    // A missing entry or a non-directory on the way is a plain false; any other error, a
    // permission failure for one, also gives false but raises the message notice first.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    raiseShapeNotice({ShapeNotice::Kind::Message,
                      QStringLiteral("Error Finding: ") + lookedUp,
                      QStringLiteral("Directory Does Not Exist"),
                      true,
                      {}});
    return false;
#else
    return QFileInfo(path).isDir();
#endif
}

bool CheckVersion(Handle handle) {
    DbfTable* table = find(handle);
    // Unknown handles and tables of version 3 or lower pass without a question.
    if (!table || table->version() <= 3)
        return true;
    const QString answer = raiseShapeNotice(
        {ShapeNotice::Kind::Question,
         QStringLiteral("Warning: DBF file does not support DBASE Version 7, Contnue?"),
         QStringLiteral("Might be a problem...Send me the file to test???"), false,
         QStringLiteral("Yes")});
    const QString trimmed = answer.trimmed();
    // Only an answer starting with "N" or "n" stops; anything else, an empty answer included, goes
    // on.
    return !(trimmed.startsWith('N') || trimmed.startsWith('n'));
}

} // namespace trekora::DBase
