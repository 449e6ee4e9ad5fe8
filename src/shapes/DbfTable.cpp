/*
 * Reads and writes one dBASE table file, keeping its 32-byte header in memory and its field
 * descriptors parsed by load. load does its work once after each open, create or rebuild, and
 * every public call asks it again. Writes go through writeAt into one in-memory tail block
 * covering a contiguous byte range. flush writes that block, then the header if it changed, and
 * runs before reads, field additions and close. addField rebuilds the whole file through QSaveFile
 * and reloads it.
 */
#include "shapes/DbfTable.h"

#include "core/CodePage.h"
#include "core/TextConventions.h"
#include "shapes/ByteOrder.h"
#include "shapes/DbfText.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <ctime>
#include <limits>
#include <optional>

namespace trekora {

namespace {

constexpr qint64 kHeaderSize = 32;
constexpr qint64 kDescriptorSize = 32;
constexpr char kTerminator = 0x0D;
constexpr char kEndOfFile = 0x1A;
constexpr char kDeletedFlag = '*';
// Written by create and by headerWithField, so any table gets version 3 after addField.
constexpr char kVersion = 3;
// appendRecord flushes once the tail grows past this; reads and copies also fetch records in
// chunks of about this size.
constexpr qsizetype kTailLimit = 1024 * 1024;
// Writes are collected by the table itself; unbuffered files report every
// short write at once instead of losing it in a later flush.
constexpr QIODevice::OpenMode kReadWrite = QIODevice::ReadWrite | QIODevice::Unbuffered;
// Header length and record length are 16-bit header fields; larger values are refused rather than
// cut.
constexpr qint64 kMaxHeaderField = std::numeric_limits<std::uint16_t>::max();

// Today's date as the header stores it (year - 1900, month, day). Asked for
// by every write, so it is looked up at most once a second.
std::array<char, 3> today() {
    // Keyed on the second from std::time: calls within one second reuse the cached bytes without a
    // date lookup.
    static std::time_t checked = -1;
    static std::array<char, 3> cached{};
    const std::time_t now = std::time(nullptr);
    if (now != checked) {
        const QDate date = QDate::currentDate();
        cached = {static_cast<char>(date.year() - 1900), static_cast<char>(date.month()),
                  static_cast<char>(date.day())};
        checked = now;
    }
    return cached;
}

qint64 headerLengthFor(qsizetype fieldCount) {
    // 32 header bytes, 32 per descriptor, one terminator byte: three fields give 32 + 96 + 1 =
    // 129.
    return kHeaderSize + kDescriptorSize * fieldCount + 1;
}

// The .cpg file that goes with the table at `path` (same name, extension
// cpg); `existing` finds one whatever the case of its name.
QString cpgPath(const QString& path, bool existing) {
    const QFileInfo info(path);
    const QString name = info.completeBaseName() + QStringLiteral(".cpg");
    const QDir dir = info.dir();
    // For a file about to be written (existing false) the exact-case name is returned whether or
    // not it exists; a lookup tries the exact name first, then any entry differing only in case,
    // and is empty when none matches.
    if (!existing || dir.exists(name))
        return dir.filePath(name);
    const QStringList entries =
        dir.entryList({info.completeBaseName() + QStringLiteral(".*")}, QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// The code page a .cpg file names, if there is one that names a known page.
std::optional<CodePage> cpgCodePage(const QString& tablePath) {
    const QString path = cpgPath(tablePath, true);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first 64 bytes are read and handed to codepage::fromCpg.
    return codepage::fromCpg(file.read(64));
}

} // namespace

DbfTable::~DbfTable() {
    if (m_file.isOpen())
        close();
}

bool DbfTable::open(const QString& path) {
    m_file.setFileName(path);
    // ReadWrite creates a missing file; read-only is tried only for an existing file, and every
    // write path then fails at writable().
    if (!m_file.open(kReadWrite) &&
        !(m_file.exists() && m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)))
        return false;
    // Clearing m_loaded makes load reread this file instead of reusing an earlier parse.
    m_loaded = false;
    load();
    m_codePage = CodePage::Windows1252;
    // A .cpg file wins over the header's language byte at offset 29, which is read only when the
    // header was readable.
    if (const auto named = cpgCodePage(path))
        m_codePage = *named;
    else if (m_headerOk)
        if (const auto byte = codepage::fromLanguageDriver(std::uint8_t(m_header[29])))
            m_codePage = *byte;
    return true;
}

bool DbfTable::create(const QString& path, const QList<DbfField>& fields, CodePage page) {
    // Starts at 1 for the deletion flag byte in front of every record.
    qint64 recordLength = 1;
    for (const DbfField& field : fields)
        recordLength += field.length;
    const qint64 headerLength = headerLengthFor(fields.size());
    if (headerLength > kMaxHeaderField || recordLength > kMaxHeaderField)
        return false;
    // Readers learn the code page from the .cpg file; a stale one of an
    // earlier table of that name would mislead them.
    QSaveFile cpg(cpgPath(path, false));
    const QByteArray cpgText = codepage::cpgText(page);
    // The .cpg is committed before the table is touched, so a failure here returns with any old
    // table file still in place.
    if (!cpg.open(QIODevice::WriteOnly) || cpg.write(cpgText) != cpgText.size() || !cpg.commit())
        return false;
    m_codePage = page;
    QFile::remove(path);
    m_file.setFileName(path);
    if (!m_file.open(kReadWrite | QIODevice::Truncate))
        return false;
    // Byte 0 version, 1 to 3 date, 4 to 7 record count (left zero), 8 to 9 header length, 10 to 11
    // record length, 29 language byte; the rest stays zero.
    QByteArray bytes(kHeaderSize, '\0');
    bytes[0] = kVersion;
    const auto date = today();
    std::copy(date.begin(), date.end(), bytes.begin() + 1);
    bytes::putLittleUInt16(bytes.data() + 8, std::uint16_t(headerLength));
    bytes::putLittleUInt16(bytes.data() + 10, std::uint16_t(recordLength));
    bytes[29] = char(codepage::languageDriver(page));
    for (const DbfField& field : fields)
        bytes += field.descriptor();
    bytes += kTerminator;
    // An empty table gets no end-of-file marker; appendRecord writes one after each new record.
    const bool written = m_file.write(bytes) == bytes.size() && m_file.flush();
    m_loaded = false;
    // load parses what was just written so fields, offsets and the blank record match the file.
    return written && load();
}

bool DbfTable::close() {
    const bool flushed = flush();
    m_file.close();
    // Fails when either the flush or the close left an error.
    return flushed && m_file.error() == QFileDevice::NoError;
}

bool DbfTable::load() {
    if (m_loaded)
        return m_headerOk;
    m_loaded = true;
    // Everything derived from an earlier file is cleared first, so a failed load leaves no stale
    // fields, names or blank record.
    m_headerOk = m_fieldsOk = false;
    m_fields.clear();
    m_names.clear();
    m_nameIndex.clear();
    m_nextName = 0;
    m_blankRecord.clear();
    m_fileSize = m_file.size();
    // A file shorter than a header leaves m_headerOk false, which makes recordCount, version and
    // the write paths fail.
    if (m_fileSize < kHeaderSize || !m_file.seek(0))
        return false;
    m_header = m_file.read(kHeaderSize);
    if (m_header.size() != kHeaderSize)
        return false;
    m_count = bytes::littleUInt32(m_header.constData() + 4);
    m_headerLength = bytes::littleUInt16(m_header.constData() + 8);
    m_recordLength = bytes::littleUInt16(m_header.constData() + 10);
    m_headerOk = true;

    // Fields are counted from the header length: a length of 129 gives (129 - 33) / 32 = 3, and a
    // length below 33 gives a negative count, clamped to 0.
    const auto declared = text::roundHalfEven((double(m_headerLength) - 33.0) / 32.0);
    const qint64 count = std::max<qint64>(0, declared);
    const QByteArray area =
        m_file.read(std::min(count * kDescriptorSize, m_fileSize - kHeaderSize));
    // Field offsets start at 1, after the deletion flag.
    qsizetype offset = 1;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = i * kDescriptorSize;
        if (at < area.size() && area[at] == kTerminator)
            break; // fewer descriptors than the header length suggests
        // Returns with m_headerOk true but m_fieldsOk false: recordCount and version still work
        // while reads and writes of fields fail.
        if (at + kDescriptorSize > area.size())
            return true; // descriptors missing: the field list cannot be read
        DbfField field = DbfField::fromDescriptor(area.constData() + at);
        field.offset = offset;
        offset += field.length;
        m_fields.append(field);
    }
    m_fieldsOk = true;
    // A space flags the record as not deleted; each field's blank text follows, padded with spaces
    // to the declared record length when the fields use less.
    m_blankRecord.append(' ');
    for (const DbfField& field : std::as_const(m_fields))
        m_blankRecord += dbf_text::blankText(field);
    if (m_blankRecord.size() < m_recordLength)
        m_blankRecord.append(QByteArray(m_recordLength - m_blankRecord.size(), ' '));
    return true;
}

bool DbfTable::headerReadable() {
    return load();
}

std::int32_t DbfTable::recordCount() {
    if (!load())
        return -1;
    // Counts above the int32 maximum are clamped so they fit the return type.
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(m_count, std::numeric_limits<std::int32_t>::max()));
}

std::uint8_t DbfTable::version() {
    // 0 when the header cannot be read, which CheckVersion treats like version 3 or lower.
    return load() ? static_cast<std::uint8_t>(m_header[0]) : std::uint8_t(0);
}

const QList<DbfField>* DbfTable::fields() {
    return load() && m_fieldsOk ? &m_fields : nullptr;
}

bool DbfTable::recordsFit() const {
    // The last field must end inside the record; with no fields only the flag byte is needed.
    // Field reads then stay within each record's bytes.
    const qsizetype used = m_fields.isEmpty() ? 1 : m_fields.last().offset + m_fields.last().length;
    return m_recordLength >= 1 && used <= m_recordLength;
}

qint64 DbfTable::dataEnd() const {
    // Where records end and the next one goes: header 129, record length 30 and 10 records give
    // 129 + 300 = 429.
    return m_headerLength + qint64(m_count) * m_recordLength;
}

bool DbfTable::writable() const {
    // A table opened read-only fails here on every write path.
    return m_file.openMode() & QIODevice::WriteOnly;
}

void DbfTable::stampDate() {
    if (!m_headerOk)
        return;
    const auto date = today();
    for (int i = 0; i < 3; ++i) {
        // The header is marked dirty only when a date byte actually changes.
        if (m_header[1 + i] != date[i]) {
            m_header[1 + i] = date[i];
            m_headerDirty = true;
        }
    }
}

QList<QStringList> DbfTable::readRecords(std::int32_t recordNumber, QList<bool>* deleted) {
    // flush first, so appended and written bytes still in the tail are in the file before it is
    // read.
    if (!flush() || !load() || !m_fieldsOk || !recordsFit())
        return {};
    if (recordNumber > 0)
        return readRecordRange(recordNumber, 1, deleted);
    if (m_count == 0) {
        if (deleted)
            deleted->clear();
        return {};
    }
    // Reads every record from record 1 through readRecordRange, with the count clamped to int32.
    return readRecordRange(1,
                           std::int32_t(std::min<std::uint32_t>(
                               m_count, std::uint32_t(std::numeric_limits<std::int32_t>::max()))),
                           deleted);
}

QList<QStringList> DbfTable::readRecordRange(std::int32_t firstRecord, std::int32_t count,
                                             QList<bool>* deleted) {
    if (deleted)
        deleted->clear();
    if (!flush() || !load() || !m_fieldsOk || !recordsFit() || firstRecord < 1 || count < 1)
        return {};
    const qint64 present =
        m_fileSize >= m_headerLength ? (m_fileSize - m_headerLength) / m_recordLength : 0;
    const qint64 first = firstRecord - 1;
    if (first >= qint64(m_count))
        return {};
    // Clamps count to the records left: 50 from record 95 of 100 gives 6.
    const qint64 wanted = std::min<qint64>(count, qint64(m_count) - first);
    if (first + wanted > present)
        return {}; // the file ends before its records do
    QList<QStringList> records;
    records.reserve(wanted);
    if (deleted)
        deleted->reserve(wanted);
    // A record longer than kTailLimit is still read one per chunk.
    const qint64 perChunk = std::max<qint64>(1, kTailLimit / m_recordLength);
    for (qint64 done = 0; done < wanted;) {
        const qint64 n = std::min(perChunk, wanted - done);
        if (!m_file.seek(m_headerLength + (first + done) * m_recordLength))
            return {};
        const QByteArray chunk = m_file.read(n * m_recordLength);
        if (chunk.size() != n * m_recordLength)
            return {};
        for (qint64 r = 0; r < n; ++r) {
            const char* record = chunk.constData() + r * m_recordLength;
            if (deleted)
                deleted->append(record[0] == kDeletedFlag);
            QStringList values;
            values.reserve(m_fields.size());
            for (const DbfField& field : std::as_const(m_fields))
                values.append(codepage::decode(QByteArrayView(record + field.offset, field.length),
                                               m_codePage));
            records.append(std::move(values));
        }
        done += n;
    }
    return records;
}

std::int32_t DbfTable::appendRecord() {
    if (!writable() || !load() || !m_fieldsOk || m_fields.isEmpty() || !recordsFit())
        return -1;
    stampDate();
    // The new record goes where the records end, whether the file then holds
    // an end-of-file marker (ours, or another program's on an empty table)
    // or nothing (another program's table without a marker).
    const qint64 end = dataEnd();
    // A file shorter than its header claims would leave a gap; the count cap keeps the returned
    // number within int32.
    if (m_fileSize < end || m_count >= std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        return -1;
    // The record and a new end-of-file marker are one contiguous run; the next append starts at
    // the marker's position and overwrites it in the tail, so only one marker ends the data.
    if (!writeAt(end, m_blankRecord.constData(), m_blankRecord.size()) ||
        !writeAt(end + m_blankRecord.size(), &kEndOfFile, 1))
        return -1;
    // max keeps any bytes the file already held past this point counted in its size.
    m_fileSize = std::max(m_fileSize, end + m_blankRecord.size() + 1);
    ++m_count;
    bytes::putLittleUInt32(m_header.data() + 4, m_count);
    m_headerDirty = true;
    // Flushing past kTailLimit caps the tail at about one block of memory.
    if (m_tail.size() > kTailLimit && !flush())
        return -1;
    return static_cast<std::int32_t>(m_count);
}

const QList<int>& DbfTable::fieldsNamed(const QString& name) {
    // Writers fill the fields of each record in the same order, so the name
    // after the last one asked for is tried first.
    if (m_nextName < m_names.size() && m_names[m_nextName].name == name)
        return m_names[m_nextName++].fields;
    auto found = m_nameIndex.constFind(name);
    qsizetype index;
    if (found != m_nameIndex.constEnd()) {
        index = *found;
    } else {
        // A new name is trimmed and upper-cased and compared with every field's matchName, so
        // duplicate field names all get the value; the result, even empty, is cached under the
        // name as given.
        const QString key = text::trim(name).toUpper();
        QList<int> matches;
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].matchName == key)
                matches.append(i);
        index = m_names.size();
        m_names.append({name, matches});
        m_nameIndex.insert(name, index);
    }
    // Points the fast path at the entry after this one, for the next field in the writer's order.
    m_nextName = index + 1;
    return m_names[index].fields;
}

bool DbfTable::writeField(const QString& name, std::int32_t recordNumber, const QString& value) {
    if (!writable() || !load())
        return false;
    // An unknown name gives an empty list, which writeFieldsAt rejects with false.
    return writeFieldsAt(fieldsNamed(name), recordNumber, value);
}

QList<int> DbfTable::fieldPositions(const QString& name) {
    if (!load() || !m_fieldsOk)
        return {};
    return fieldsNamed(name);
}

qint64 DbfTable::writableRecordStart(std::int32_t recordNumber) {
    if (!writable() || !load())
        return -1;
    stampDate();
    // Record numbers are 1-based and must be at most the record count.
    if (recordNumber <= 0 || qint64(recordNumber) > qint64(m_count) || !m_fieldsOk || !recordsFit())
        return -1;
    const qint64 recordStart = m_headerLength + (qint64(recordNumber) - 1) * m_recordLength;
    // The whole record must lie within the known file size, including bytes still in the tail.
    return recordStart + m_recordLength > m_fileSize ? -1 : recordStart;
}

bool DbfTable::writeFieldsAt(const QList<int>& positions, std::int32_t recordNumber,
                             QStringView value) {
    const qint64 recordStart = writableRecordStart(recordNumber);
    if (recordStart < 0 || positions.isEmpty())
        return false;
    bool written = true;
    // Each field's text is built here and then handed to writeAt.
    char text[256];
    for (int index : positions) {
        if (index < 0 || index >= m_fields.size())
            return false;
        const DbfField& field = m_fields[index];
        // A value that fails for one field leaves that field as it was, while the other fields of
        // the name are still written; the result is then false.
        if (!dbf_text::fieldTextInto(field, value, text, m_codePage) ||
            !writeAt(recordStart + field.offset, text, field.length))
            written = false;
    }
    return written;
}

char* DbfTable::collectedRecord(qint64 recordStart) {
    // A pointer into the tail only when the whole record lies inside it.
    if (m_tail.isEmpty() || recordStart < m_tailStart ||
        recordStart + m_recordLength > m_tailStart + m_tail.size())
        return nullptr;
    return m_tail.data() + (recordStart - m_tailStart);
}

void DbfTable::writeRecordFields(std::int32_t recordNumber, const QList<QList<int>>& positions,
                                 const QList<QStringView>& values, std::vector<bool>& written) {
    const qsizetype count = std::min(positions.size(), values.size());
    written.assign(size_t(values.size()), false);
    const qint64 recordStart = writableRecordStart(recordNumber);
    // With no valid record start the field-by-field path runs, and each entry fails there.
    char* record = recordStart < 0 ? nullptr : collectedRecord(recordStart);
    if (!record) {
        // Not (wholly) among the collected bytes: field by field.
        for (qsizetype i = 0; i < count; ++i)
            written[size_t(i)] = writeFieldsAt(positions[i], recordNumber, values[i]);
        return;
    }
    // A record just appended sits in the collected bytes: its fields are
    // written in place.
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = !positions[i].isEmpty();
        for (int index : positions[i]) {
            if (index < 0 || index >= m_fields.size()) {
                ok = false;
                break;
            }
            const DbfField& field = m_fields[index];
            // fieldTextInto writes straight into the tail bytes, which reach the disk with the
            // next flush, so no writeAt is needed.
            if (!dbf_text::fieldTextInto(field, values[i], record + field.offset, m_codePage))
                ok = false;
        }
        written[size_t(i)] = ok;
    }
}

bool DbfTable::writeAt(qint64 position, const char* bytes, qsizetype size) {
    if (!m_tail.isEmpty()) {
        const qint64 tailEnd = m_tailStart + m_tail.size();
        // A write starting anywhere from the tail's start to one past its end overwrites or
        // extends it: a tail at 429 holding 31 bytes takes the next append at 460. Any other
        // position flushes the tail first and starts a new one there.
        if (position >= m_tailStart && position <= tailEnd) {
            const qint64 at = position - m_tailStart;
            if (at + size > m_tail.size())
                m_tail.resize(at + size);
            std::copy(bytes, bytes + size, m_tail.data() + at);
            return true;
        }
        if (!flush())
            return false;
    }
    m_tailStart = position;
    // Reserving room above the flush limit lets the tail grow to kTailLimit without reallocating.
    m_tail.reserve(kTailLimit + 64 * 1024);
    m_tail.append(bytes, size);
    return true;
}

bool DbfTable::flush() {
    // Without an open file, flush succeeds only when nothing is pending.
    if (!m_file.isOpen())
        return m_tail.isEmpty() && !m_headerDirty;
    bool ok = true;
    if (!m_tail.isEmpty()) {
        ok = m_file.seek(m_tailStart) && m_file.write(m_tail) == m_tail.size();
        // The tail is cleared even when its write fails, so failed bytes are dropped and reported
        // once.
        m_tail.clear();
    }
    if (m_headerDirty) {
        // The header is written even after a failed tail write; ok keeps both results.
        ok = m_file.seek(0) && m_file.write(m_header) == kHeaderSize && ok;
        m_headerDirty = false;
    }
    if (m_file.openMode() & QIODevice::WriteOnly)
        ok = m_file.flush() && ok;
    return ok;
}

QByteArray DbfTable::headerWithField(const DbfField& field) const {
    QByteArray header = m_header;
    // Version becomes 3; header length grows by one descriptor and record length by the new
    // field's length, while count and date are copied.
    header[0] = kVersion;
    bytes::putLittleUInt16(header.data() + 8, std::uint16_t(headerLengthFor(m_fields.size() + 1)));
    bytes::putLittleUInt16(header.data() + 10, std::uint16_t(m_recordLength + field.length));
    return header;
}

bool DbfTable::copyRecordsWithField(QIODevice& out, const DbfField& field) {
    // Each record is copied whole and the new field's blank text appended after it, matching the
    // new descriptor placed last.
    const QByteArray blank = dbf_text::blankText(field);
    const qint64 perChunk = std::max<qint64>(1, kTailLimit / m_recordLength);
    for (qint64 done = 0; done < qint64(m_count);) {
        const qint64 n = std::min(perChunk, qint64(m_count) - done);
        if (!m_file.seek(m_headerLength + done * m_recordLength))
            return false;
        const QByteArray chunk = m_file.read(n * m_recordLength);
        if (chunk.size() != n * m_recordLength)
            return false;
        QByteArray rebuilt;
        rebuilt.reserve(n * (m_recordLength + blank.size()));
        for (qint64 r = 0; r < n; ++r) {
            rebuilt.append(chunk.constData() + r * m_recordLength, m_recordLength);
            rebuilt.append(blank);
        }
        if (out.write(rebuilt) != rebuilt.size())
            return false;
        done += n;
    }
    return true;
}

bool DbfTable::addField(const DbfField& field) {
    if (!writable() || !flush() || !load() || !m_fieldsOk || !recordsFit())
        return false;
    // Names compare by matchName, so "lat" is refused when "LAT" exists.
    for (const DbfField& existing : std::as_const(m_fields))
        if (existing.matchName == field.matchName)
            return false;
    // Also refuses when the file is shorter than its records.
    if (headerLengthFor(m_fields.size() + 1) > kMaxHeaderField ||
        qint64(m_recordLength) + field.length > kMaxHeaderField || m_fileSize < dataEnd())
        return false;
    stampDate();
    // flush puts the new date on disk before the descriptors are read back from the file.
    if (!flush() || !m_file.seek(kHeaderSize))
        return false;
    const QByteArray descriptors = m_file.read(kDescriptorSize * m_fields.size());
    if (descriptors.size() != kDescriptorSize * m_fields.size())
        return false;

    // The new table is written beside the old one and renamed over it, so a
    // failure at any point leaves the old table as it was.
    const QString path = m_file.fileName();
    QSaveFile rebuilt(path);
    if (!rebuilt.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray header =
        headerWithField(field) + descriptors + field.descriptor() + QByteArray(1, kTerminator);
    bool ok = rebuilt.write(header) == header.size() && copyRecordsWithField(rebuilt, field);
    // A marker only when there are records, as create leaves an empty table.
    if (ok && m_count > 0)
        ok = rebuilt.write(QByteArray(1, kEndOfFile)) == 1;
    const qint64 expectedSize =
        header.size() + qint64(m_count) * (m_recordLength + field.length) + (m_count > 0 ? 1 : 0);
    // Catches a short copy: three old fields give a 161-byte header, and ten records of 30 + 10
    // bytes plus the marker give 161 + 400 + 1 = 562.
    ok = ok && rebuilt.size() == expectedSize;
    if (!ok) {
        rebuilt.cancelWriting();
        return false;
    }
    m_file.close(); // some systems refuse to replace an open file
    const bool committed = rebuilt.commit();
    // Reopened read-write whether or not commit worked, so the handle stays usable on whichever
    // file is now at the path.
    const bool reopened = m_file.open(kReadWrite);
    m_loaded = false;
    // Reparsing resets the offsets, blank record and cached names to include the new field.
    load();
    return committed && reopened;
}

} // namespace trekora
