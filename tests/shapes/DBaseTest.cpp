/*
 * Exercises the DBase table functions end to end: each test creates or opens a .dbf file in the
 * scratch directory, works through the handle API, then checks the result both through that API
 * and in the raw file bytes. The DBaseTable fixture records every handle it receives, so TearDown
 * can close whatever an early assertion left open; its close helper removes a handle from that
 * list before closing it. The byte checks rely on the layout that the first test pins down: a
 * 32-byte header, one 32-byte descriptor per field, a terminator byte, then fixed-width records
 * that each start with a flag byte, then a closing marker byte.
 */
#include "shapes/DBase.h"
#include "shapes/DbfText.h"
#include "shapes/ShapeTestSupport.h"
#include "support/TestEnvironment.h"

#include "core/TextConventions.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace trekora {
namespace {

using namespace test;
using namespace DBase;

#ifdef Q_OS_LINUX
// Lets no file of this process grow beyond `bytes` while it lives; writes
// beyond it fail as on a full disk.
class FileSizeLimit {
public:
    // Saves the current limits so the destructor can restore them. Only the soft limit is changed;
    // the hard limit is copied over unchanged from the saved values.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write fails instead. The previous handler is kept for the
        // destructor.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first and then the handler, the reverse of the constructor's order.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int);
};
#endif

class DBaseTable : public TestEnvironment {
protected:
    void TearDown() override {
        for (Handle h : m_open)
            CloseDBF(h);
        TestEnvironment::TearDown();
    }
    // Only real handles are kept, so a kNoHandle from a failed create never reaches CloseDBF in
    // TearDown.
    Handle track(Handle h) {
        if (h != kNoHandle)
            m_open.append(h);
        return h;
    }
    bool close(Handle h) {
        // The handle is removed first so TearDown does not close it a second time. removeAll also
        // clears a handle that was tracked twice.
        m_open.removeAll(h);
        return CloseDBF(h);
    }
    // The table of ident C 10 and lat N 12.6, with `records` blank records.
    Handle identLat(const QString& file, int records = 0) {
        // Each record is 1 flag byte + 10 + 12 = 23 bytes. The lat spec has a fifth item, which
        // GetFields does not report (see CreatedTableLayout).
        const Handle h = track(CreateDBF(
            scratchPath(file), {QStringLiteral("ident,C,10"), QStringLiteral("lat,N,12,6,3")}));
        for (int i = 0; i < records; ++i)
            AppendRecord(h);
        return h;
    }

private:
    QList<Handle> m_open;
};

TEST_F(DBaseTable, CreatedTableLayout) {
    const Handle h = identLat(QStringLiteral("t.dbf"));
    ASSERT_NE(h, kNoHandle);
    EXPECT_EQ(GetRecordCount(h), 0);
    EXPECT_EQ(GetFields(h),
              (QStringList{QStringLiteral("IDENT,C,10,0"), QStringLiteral("LAT,N,12,6")}));
    ASSERT_TRUE(close(h));
    const QByteArray b = fileBytes(scratchPath(QStringLiteral("t.dbf")));
    // 97 = 32 header bytes + 2 × 32 descriptor bytes + 1 terminator byte. A table with no records
    // has no closing marker.
    ASSERT_EQ(b.size(), 97);
    const QDate today = QDate::currentDate();
    // Byte 0 is the version byte, which later tests overwrite. Bytes 1–3 hold today's date as
    // years since 1900, month and day.
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(quint8(b[1]), today.year() - 1900);
    EXPECT_EQ(b[2], today.month());
    EXPECT_EQ(b[3], today.day());
    // Bytes 4–7 hold the record count as a little-endian number, bytes 8–9 the header length, and
    // bytes 10–11 the record length (1 + 10 + 12 = 23).
    EXPECT_EQ(little32(b, 4), 0);
    EXPECT_EQ(quint8(b[8]) + 256 * quint8(b[9]), 97);
    EXPECT_EQ(quint8(b[10]) + 256 * quint8(b[11]), 23);
    EXPECT_EQ(b[29], 0x57);
    // Each field name is upper-cased and zero-padded to 11 bytes. Within each descriptor the type
    // is at offset 11, the width at 16 and the decimals at 17.
    EXPECT_EQ(b.mid(32, 11), QByteArray("IDENT\0\0\0\0\0\0", 11));
    EXPECT_EQ(b[32 + 11], 'C');
    EXPECT_EQ(b[32 + 16], 10);
    EXPECT_EQ(b.mid(64, 4), QByteArray("LAT\0", 4));
    EXPECT_EQ(b[64 + 11], 'N');
    EXPECT_EQ(b[64 + 16], 12);
    EXPECT_EQ(b[64 + 17], 6);
    EXPECT_EQ(b[96], 0x0D);
}

TEST_F(DBaseTable, AppendAndWriteFields) {
    const Handle h = identLat(QStringLiteral("t.dbf"));
    EXPECT_EQ(AppendRecord(h), 1);
    // Record number 0 asks for all records. A fresh record reads as spaces in a text field, and in
    // a number field as zero with the field's decimals, right-aligned.
    EXPECT_EQ(ReadRecords(h, 0),
              (QList<QStringList>{{QStringLiteral("          "), QStringLiteral("    0.000000")}}));
    // This is checked while the handle is still open: the header, one record and the closing
    // marker are already in the file.
    EXPECT_EQ(fileBytes(scratchPath(QStringLiteral("t.dbf"))).size(), 97 + 23 + 1);
    // Field names match after trimming and regardless of case. Text longer than the 10-character
    // width is cut to fit.
    EXPECT_TRUE(WriteField(h, QStringLiteral("  Ident "), 1, QStringLiteral("ABCDEFGHIJKL")));
    EXPECT_TRUE(WriteField(h, QStringLiteral("LAT"), 1, QStringLiteral("3.14159265")));
    // Records are numbered from 1 up to the count. With one record, 0 and 2 are refused, and so is
    // an unknown field name.
    EXPECT_FALSE(WriteField(h, QStringLiteral("LAT"), 2, QStringLiteral("1")));
    EXPECT_FALSE(WriteField(h, QStringLiteral("LAT"), 0, QStringLiteral("1")));
    EXPECT_FALSE(WriteField(h, QStringLiteral("nosuch"), 1, QStringLiteral("1")));
    EXPECT_EQ(AppendRecord(h), 2);
    EXPECT_TRUE(WriteField(h, QStringLiteral("ident"), 2, QStringLiteral("Café €5")));
    ASSERT_TRUE(close(h));

    const QByteArray b = fileBytes(scratchPath(QStringLiteral("t.dbf")));
    ASSERT_EQ(b.size(), 97 + 2 * 23 + 1);
    // Record 1 starts at byte 97 with its flag byte, a space. 3.14159265 is rounded to 6 decimals
    // and right-aligned in 12 characters.
    EXPECT_EQ(b.mid(97, 23), QByteArray(" ABCDEFGHIJ    3.141593"));
    // Record 2 starts at byte 120. é and € take one byte each, so "Café €5" fills 7 of the 10
    // bytes and 3 spaces pad the rest.
    EXPECT_EQ(b.mid(120, 11), QByteArray(" Caf\xE9 \x80"
                                         "5   "));
    EXPECT_EQ(b.back(), 0x1A);
    EXPECT_EQ(little32(b, 4), 2);

    const Handle r = track(OpenDBF(scratchPath(QStringLiteral("t.dbf"))));
    EXPECT_EQ(GetRecordCount(r), 2);
    const auto second = ReadRecords(r, 2);
    ASSERT_EQ(second.size(), 1);
    // Reading turns those single bytes back into the original characters.
    EXPECT_EQ(second[0][0], QStringLiteral("Café €5   "));
    // A record number past the count gives an empty list.
    EXPECT_TRUE(ReadRecords(r, 3).isEmpty());
}

TEST_F(DBaseTable, TablesLargerThanTheWriteBufferRoundTrip) {
    // 50000 × 23 = 1,150,000 record bytes.
    const int n = 50000; // 1.15 MB of records: written out in several blocks
    const Handle h = identLat(QStringLiteral("big.dbf"));
    for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(AppendRecord(h), i);
        ASSERT_TRUE(WriteField(h, QStringLiteral("ident"), i, QString::number(i)));
        ASSERT_TRUE(WriteField(h, QStringLiteral("lat"), i, QString::number(i / 1000.0, 'f', 3)));
    }
    ASSERT_TRUE(WriteField(h, QStringLiteral("ident"), 7, QStringLiteral("seven"))); // on disk
    // ReadRecords on the handle that is still open must return every record, including the change
    // made to record 7.
    const auto records = ReadRecords(h, 0);
    ASSERT_EQ(records.size(), n);
    EXPECT_EQ(records[6][0], QStringLiteral("seven     "));
    EXPECT_EQ(records[n - 1][0], QStringLiteral("50000     "));
    EXPECT_EQ(records[n - 1][1], QStringLiteral("   50.000000"));
    ASSERT_TRUE(close(h));
    // Once closed, the file is 97 + 1,150,000 + 1 = 1,150,098 bytes.
    EXPECT_EQ(fileBytes(scratchPath(QStringLiteral("big.dbf"))).size(), 97 + 23 * n + 1);
}

TEST_F(DBaseTable, NumericTexts) {
    // Each case writes `value` into field N of a one-record table. For example, 123.456 into N,6,2
    // rounds to 123.46, exactly 6 characters, while 1234.5 would become 1234.50, 7 characters, and
    // is refused. 3000000000 is refused because it exceeds 2147483647. For N,30,25 the expected
    // text for 0.5 has 20 decimal places.
    struct Case {
        const char* spec;
        const char* value;
        const char* expected; // nullptr: refused, the field keeps its text
    } cases[] = {
        {"n,N,8,0", "42", "      42"},
        {"n,N,8,0", "2.5", "       2"}, // halves to even
        {"n,N,8,0", "3.5", "       4"},
        {"n,N,8,0", "-7", "      -7"},
        {"n,N,8,0", "1,234", nullptr}, // no group separators: "48,8566" is no number
        {"n,N,8,0", " 12 ", "      12"},
        {"n,N,8,0", "12-", nullptr},
        {"n,N,8,0", "&H1F", nullptr},
        {"n,N,8,0", "", nullptr},
        {"n,N,8,0", "abc", nullptr},
        {"n,N,8,0", "12abc", nullptr},
        {"n,N,8,0", "123456789", nullptr},   // wider than the field: never cut
        {"n,N,12,0", "3000000000", nullptr}, // beyond 32 bits
        {"n,N,8,2", "-0.001", "    0.00"},   // no negative zero
        {"n,N,8,2", "1.005e2", "  100.50"},
        {"n,N,6,2", "123.456", "123.46"},
        {"n,N,6,2", "1234.5", nullptr}, // would need 7 characters
        {"n,N,30,25", "0.5", "0.50000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spec) + " <- \"" + c.value + "\"");
        // Every case uses the same path, so CreateDBF replaces the previous case's file.
        const QString file = scratchPath(QStringLiteral("n.dbf"));
        const Handle h = track(CreateDBF(file, {QString::fromLatin1(c.spec)}));
        ASSERT_NE(h, kNoHandle);
        ASSERT_EQ(AppendRecord(h), 1);
        // The blank text is read before the write so that a refused write can be compared with it.
        // value(0) gives an empty string rather than failing if the record is missing.
        const QString blank = ReadRecords(h, 1).value(0).value(0);
        EXPECT_EQ(WriteField(h, QStringLiteral("N"), 1, QString::fromUtf8(c.value)),
                  c.expected != nullptr);
        const QString expected = c.expected ? QString::fromLatin1(c.expected) : blank;
        // The comparison is trimmed because the expected strings are right-aligned; the width is
        // checked on the next line.
        EXPECT_EQ(ReadRecords(h, 1).value(0).value(0).trimmed(), expected.trimmed());
        // Every result, accepted or refused, keeps the field's full width.
        EXPECT_EQ(ReadRecords(h, 1).value(0).value(0).size(), blank.size());
        close(h);
    }
}

TEST_F(DBaseTable, FixedDecimalsAgreeWithTheSharedFormat) {
    // The field is built directly with width 40, so width never causes a refusal and only rounding
    // is compared.
    DbfField field;
    field.type = 'N';
    field.length = 40;
    for (int decimals : {1, 2, 3, 8}) {
        field.decimals = std::uint8_t(decimals);
        // For example, 3 decimals give the pattern "0.000".
        const QString pattern = QStringLiteral("0.") + QString(decimals, '0');
        for (double v : {0.125, -0.125, 0.375, 2.675, 1.005, -0.5, 0.05, 9.95, 99.995, 123456.789,
                         0.0, -1e-9, 47.123456785, -122.987654325, 1e15 + 0.5, 0.15, 2.5e-9}) {
            // 17 significant digits reproduce the exact double, so both formatters round the same
            // value.
            const auto text = dbf_text::fieldText(field, QString::number(v, 'g', 17));
            ASSERT_TRUE(text);
            EXPECT_EQ(QString::fromLatin1(*text).trimmed(), text::format(v, pattern))
                << v << " with " << decimals;
        }
    }
}

TEST_F(DBaseTable, NumbersIgnoreTheUserLocale) {
    // A default-constructed QLocale copies the current default. It is restored before the check
    // below, so later tests run with the original locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Handle h = identLat(QStringLiteral("de.dbf"), 1);
    // The text uses a point, which is not the German decimal separator, and it must still be read
    // as 47.5 and written as 47.500000.
    EXPECT_TRUE(WriteField(h, QStringLiteral("lat"), 1, QStringLiteral("47.5")));
    const QString lat = ReadRecords(h, 1).value(0).value(1);
    QLocale::setDefault(saved);
    EXPECT_EQ(lat, QStringLiteral("   47.500000"));
}

TEST_F(DBaseTable, AddFieldRebuildsBesideTheTable) {
    const Handle h = identLat(QStringLiteral("t.dbf"), 3);
    ASSERT_TRUE(WriteField(h, QStringLiteral("ident"), 2, QStringLiteral("second")));
    // Type letters are accepted in lower case. The second ELEV is refused because names are
    // compared without regard to case.
    EXPECT_TRUE(AddField(h, QStringLiteral("elev,n,8")));
    EXPECT_FALSE(AddField(h, QStringLiteral("ELEV,N,8")));
    // "Elevation" is stored as ELEVATION, and "elevation_m" is cut to ELEVATION_.
    EXPECT_TRUE(AddField(h, QStringLiteral("Elevation,N,8,1")));
    EXPECT_TRUE(AddField(h, QStringLiteral("elevation_m,N,8,1")));
    // Stored cut to 10 characters, this is the ELEVATION_ just added.
    EXPECT_FALSE(AddField(h, QStringLiteral("elevation_mm,N,8,1")));
    // A width above 255 is refused, and so is a spec with no width.
    EXPECT_FALSE(AddField(h, QStringLiteral("bad,N,256")));
    EXPECT_FALSE(AddField(h, QStringLiteral("bad,N")));
    const QStringList fields = GetFields(h);
    EXPECT_EQ(fields.mid(0, 3),
              (QStringList{QStringLiteral("IDENT,C,10,0"), QStringLiteral("LAT,N,12,6"),
                           QStringLiteral("ELEV,N,8,0")}));
    EXPECT_EQ(fields.size(), 5); // ELEVATION and ELEVATION_
    const auto records = ReadRecords(h, 0);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1][0], QStringLiteral("second    "));
    // Existing records get blank values in the new fields, which read as zero with each field's
    // decimals.
    EXPECT_EQ(records[2][2], QStringLiteral("       0"));
    EXPECT_EQ(records[2][4], QStringLiteral("     0.0"));
    // The table is still usable through the same handle.
    EXPECT_EQ(AppendRecord(h), 4);
    EXPECT_TRUE(WriteField(h, QStringLiteral("elev"), 4, QStringLiteral("1234")));
    ASSERT_TRUE(close(h));

    const QByteArray b = fileBytes(scratchPath(QStringLiteral("t.dbf")));
    // With 5 fields the header is 32 × 5 + 33 = 193 bytes and a record is 1 + 10 + 12 + 3 × 8 = 47
    // bytes, so the file is 193 + 4 × 47 + 1 = 382 bytes.
    const int headerLength = 32 * 5 + 33;
    const int recordLength = 23 + 8 + 8 + 8;
    EXPECT_EQ(quint8(b[8]) + 256 * quint8(b[9]), headerLength);
    EXPECT_EQ(quint8(b[10]) + 256 * quint8(b[11]), recordLength);
    EXPECT_EQ(b.size(), headerLength + 4 * recordLength + 1);
    EXPECT_EQ(b[headerLength - 1], 0x0D);
    EXPECT_EQ(b.back(), 0x1A);
    // No copies are left beside the table or in the scratch directory.
    EXPECT_EQ(QDir(QFileInfo(scratchPath(QStringLiteral("t.dbf"))).path())
                  .entryList({QStringLiteral("*.dbf*")}, QDir::Files),
              QStringList{QStringLiteral("t.dbf")});
}

TEST_F(DBaseTable, AddFieldToAnEmptyTableKeepsItAppendable) {
    const Handle h = identLat(QStringLiteral("e.dbf"));
    // The header is 32 × 3 + 33 = 129 bytes and a record is 1 + 10 + 12 + 4 = 27 bytes; with the
    // marker the file is 157 bytes.
    ASSERT_TRUE(AddField(h, QStringLiteral("x,C,4")));
    ASSERT_EQ(AppendRecord(h), 1);
    ASSERT_TRUE(close(h));
    const QByteArray b = fileBytes(scratchPath(QStringLiteral("e.dbf")));
    EXPECT_EQ(b.size(), 129 + 27 + 1);
    // Byte 128 is still the terminator, and the appended record starts right after it with its
    // flag byte.
    EXPECT_EQ(b[128], 0x0D);
    EXPECT_EQ(b[129], ' ');
}

TEST_F(DBaseTable, FailedAddFieldLeavesTheTableIntact) {
#ifdef Q_OS_LINUX
    const QString dir = scratchPath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/t.dbf");
    // With 200 records the file is a 65-byte header + 200 × 11 + 1 = 2266 bytes. Adding elev would
    // need 97 + 200 × 19 + 1 = 3898 bytes, well past the 2366-byte limit.
    Handle h = track(CreateDBF(file, {QStringLiteral("ident,C,10")}));
    for (int i = 1; i <= 200; ++i) {
        AppendRecord(h);
        WriteField(h, QStringLiteral("ident"), i, QString::number(i));
    }
    // The table is closed and reopened so that `before` holds the complete bytes as written.
    close(h);
    const QByteArray before = fileBytes(file);
    h = track(OpenDBF(file));
    {
        // A disk that fills up during the rebuild: files may not grow beyond
        // the old table's size.
        FileSizeLimit limit(before.size() + 100);
        EXPECT_FALSE(AddField(h, QStringLiteral("elev,N,8")));
    }
    // After the failure the same handle still reports the old layout and the old data.
    EXPECT_EQ(GetFields(h), QStringList{QStringLiteral("IDENT,C,10,0")});
    EXPECT_EQ(ReadRecords(h, 200).value(0).value(0), QStringLiteral("200       "));
    close(h);
    EXPECT_EQ(fileBytes(file), before);
    // QDir::Hidden also lists names that start with a dot, so nothing left behind by the rebuild
    // could escape the check. t.cpg is the only other file in the directory.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("t.cpg"), QStringLiteral("t.dbf")}));
#else
    GTEST_SKIP() << "needs a file size limit";
#endif
}

TEST_F(DBaseTable, ReadRecordsReturnsDeletedRecordsAndRefusesShortFiles) {
    Handle h = identLat(QStringLiteral("t.dbf"), 3);
    WriteField(h, QStringLiteral("ident"), 2, QStringLiteral("gone"));
    close(h);
    QByteArray b = fileBytes(scratchPath(QStringLiteral("t.dbf")));
    // Byte 97 + 23 is record 2's flag byte. '*' marks the record as deleted, yet ReadRecords still
    // returns it.
    b[97 + 23] = '*';
    writeBytes(scratchPath(QStringLiteral("t.dbf")), b);
    h = track(OpenDBF(scratchPath(QStringLiteral("t.dbf"))));
    const auto records = ReadRecords(h, 0);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1][0], QStringLiteral("gone      "));
    close(h);

    // Removing 24 bytes takes off record 3's 23 bytes and the marker, while the header still says
    // 3 records.
    b.chop(24); // the last record is cut off
    writeBytes(scratchPath(QStringLiteral("t.dbf")), b);
    h = track(OpenDBF(scratchPath(QStringLiteral("t.dbf"))));
    // Reading all records is refused for the short file, but the complete record 2 can still be
    // read on its own, and appending is refused.
    EXPECT_TRUE(ReadRecords(h, 0).isEmpty());
    EXPECT_EQ(ReadRecords(h, 2).size(), 1);
    EXPECT_EQ(AppendRecord(h), -1); // appending would leave a gap of missing bytes
}

TEST_F(DBaseTable, ForeignEndOfFileConventions) {
    // Another program's empty table with a marker, and a filled one without.
    Handle h = identLat(QStringLiteral("a.dbf"));
    close(h);
    // A table made here with no records ends at the terminator (97 bytes). This adds a marker
    // after it.
    QByteArray withMarker = fileBytes(scratchPath(QStringLiteral("a.dbf"))) + '\x1A';
    writeBytes(scratchPath(QStringLiteral("a.dbf")), withMarker);
    h = track(OpenDBF(scratchPath(QStringLiteral("a.dbf"))));
    ASSERT_EQ(AppendRecord(h), 1);
    WriteField(h, QStringLiteral("ident"), 1, QStringLiteral("one"));
    close(h);
    QByteArray b = fileBytes(scratchPath(QStringLiteral("a.dbf")));
    ASSERT_EQ(b.size(), 97 + 23 + 1);
    // The record starts at byte 97, where the marker was, so the marker is replaced rather than
    // left in front of the record.
    EXPECT_EQ(b[97], ' ');
    EXPECT_EQ(b.back(), 0x1A);

    b.chop(1); // now without a marker
    writeBytes(scratchPath(QStringLiteral("a.dbf")), b);
    h = track(OpenDBF(scratchPath(QStringLiteral("a.dbf"))));
    // With no marker, the append still places record 2 directly after record 1, and the closed
    // file ends with one marker.
    ASSERT_EQ(AppendRecord(h), 2);
    WriteField(h, QStringLiteral("ident"), 2, QStringLiteral("two"));
    const auto records = ReadRecords(h, 0);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0][0], QStringLiteral("one       "));
    EXPECT_EQ(records[1][0], QStringLiteral("two       "));
    EXPECT_EQ(records[0][1], QStringLiteral("    0.000000"));
    close(h);
    EXPECT_EQ(fileBytes(scratchPath(QStringLiteral("a.dbf"))).size(), 97 + 2 * 23 + 1);
}

TEST_F(DBaseTable, LaterVersionsAskBeforeEveryWrite) {
    Handle h = identLat(QStringLiteral("v.dbf"), 1);
    close(h);
    // 0x8B and 4 are written into the version byte. For such a table every write asks the question
    // first.
    for (char version : {char(0x8B), char(4)}) {
        QByteArray b = fileBytes(scratchPath(QStringLiteral("v.dbf")));
        b[0] = version;
        writeBytes(scratchPath(QStringLiteral("v.dbf")), b);
        RecordedNotices notices;
        // Answers are used in order. The first refuses the append. The empty, cancelled answer
        // lets the second append through as record 2. "n" refuses the WriteField call. "Yes" and
        // "n" then answer the two values of WriteRecordFields.
        notices.answers.push_back(QStringLiteral("  no thanks"));
        notices.answers.push_back(QString()); // cancelled: goes on
        notices.answers.push_back(QStringLiteral("n"));
        notices.answers.push_back(QStringLiteral("Yes"));
        notices.answers.push_back(QStringLiteral("n"));
        h = track(OpenDBF(scratchPath(QStringLiteral("v.dbf"))));
        EXPECT_EQ(AppendRecord(h), -1);
        EXPECT_EQ(AppendRecord(h), 2);
        EXPECT_FALSE(WriteField(h, QStringLiteral("ident"), 1, QStringLiteral("x")));
        // A whole record asks before each of its values.
        std::vector<bool> written;
        WriteRecordFields(h, 1, {FindFields(h, "ident"), FindFields(h, "lat")}, {u"y", u"1.5"},
                          written);
        EXPECT_EQ(written, (std::vector<bool>{true, false}));
        close(h);
        // One question for each write attempt: 2 appends, 1 field write and 2 record values.
        ASSERT_EQ(notices.notices.size(), 5u);
        const ShapeNotice& question = notices.notices[0];
        EXPECT_EQ(question.kind, ShapeNotice::Kind::Question);
        EXPECT_EQ(question.text,
                  QStringLiteral("Warning: DBF file does not support DBASE Version 7, Contnue?"));
        EXPECT_EQ(question.title,
                  QStringLiteral("Might be a problem...Send me the file to test???"));
        EXPECT_EQ(question.defaultAnswer, QStringLiteral("Yes"));
        // Truncate back to one record for the next version.
        b = fileBytes(scratchPath(QStringLiteral("v.dbf"))).left(97 + 23);
        putLittle32(b, 4, 1);
        writeBytes(scratchPath(QStringLiteral("v.dbf")), b + '\x1A');
    }
}

TEST_F(DBaseTable, RecordsFilledAtOnceMatchFieldByField) {
    // The rows cover plain values, characters outside Latin text, an invalid number, an ident
    // longer than 10 characters, a number too wide for 12 characters, and empty texts.
    const QList<QStringList> rows = {{"a", "1.5"},
                                     {QStringLiteral("caf\u00e9 \u20ac \u4e2d"), "abc"},
                                     {"toolongident", "123456789"},
                                     {"", ""}};
    const Handle byField = identLat(QStringLiteral("f.dbf"));
    const Handle atOnce = identLat(QStringLiteral("r.dbf"));
    // FindFields trims and ignores case like WriteField does. An unknown name gives an empty list,
    // so the third value is never written and its flag is false.
    const QList<QList<int>> fields = {FindFields(atOnce, " IDENT "), FindFields(atOnce, "lat"),
                                      FindFields(atOnce, "none")};
    EXPECT_TRUE(fields[2].isEmpty());
    std::vector<bool> written;
    // Each row is written to both tables. `written` must match what each WriteField call returned,
    // in the same order.
    auto fill = [&](std::int32_t record, std::int32_t twin, const QStringList& row) {
        WriteRecordFields(atOnce, record, fields, {row[0], row[1], row[0]}, written);
        EXPECT_EQ(written, (std::vector<bool>{WriteField(byField, "ident", twin, row[0]),
                                              WriteField(byField, "lat", twin, row[1]), false}))
            << qPrintable(row.join(','));
    };
    for (const QStringList& row : rows)
        fill(AppendRecord(atOnce), AppendRecord(byField), row);
    // Records no longer among the collected bytes, and one that does not exist.
    ASSERT_TRUE(close(atOnce) && close(byField));
    const Handle reopened = track(OpenDBF(scratchPath(QStringLiteral("r.dbf"))));
    const Handle twin = track(OpenDBF(scratchPath(QStringLiteral("f.dbf"))));
    // After reopening, record 2 is written in the file on disk. Record 9 does not exist, since
    // there are only 4 records, so every flag is false.
    WriteRecordFields(reopened, 2, fields, {u"b", u"-2", u"x"}, written);
    EXPECT_EQ(written, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(WriteField(twin, "ident", 2, "b") && WriteField(twin, "lat", 2, "-2"));
    WriteRecordFields(reopened, 9, fields, {u"c", u"3", u"x"}, written);
    EXPECT_EQ(written, (std::vector<bool>{false, false, false}));
    ASSERT_TRUE(close(reopened) && close(twin));
    // Identical bytes show that writing a whole record stores exactly what field-by-field writes
    // store.
    EXPECT_EQ(fileBytes(scratchPath(QStringLiteral("r.dbf"))),
              fileBytes(scratchPath(QStringLiteral("f.dbf"))));
}

TEST_F(DBaseTable, CreateOpenAndHandleFailures) {
    const QString file = scratchPath(QStringLiteral("keep.dbf"));
    writeBytes(file, "precious");
    // A width above 255, or a spec with no width, makes CreateDBF return kNoHandle.
    EXPECT_EQ(CreateDBF(file, {QStringLiteral("x,N,256")}), kNoHandle);
    EXPECT_EQ(CreateDBF(file, {QStringLiteral("x,N")}), kNoHandle);
    EXPECT_EQ(fileBytes(file), QByteArray("precious")); // invalid specs touch nothing
    // Creating a table in a directory that does not exist also fails.
    EXPECT_EQ(CreateDBF(scratchPath(QStringLiteral("no/dir/t.dbf")), {QStringLiteral("x,C,1")}),
              kNoHandle);

    const Handle h = track(CreateDBF(scratchPath(QStringLiteral("long.dbf")),
                                     {QStringLiteral("averyveryverylongname,c,5")}));
    // The name is cut to 10 characters and the type letter is upper-cased.
    EXPECT_EQ(GetFields(h), QStringList{QStringLiteral("AVERYVERYV,C,5,0")});

    // A missing table is created empty and has no fields to append to.
    const Handle empty = track(OpenDBF(scratchPath(QStringLiteral("missing.dbf"))));
    ASSERT_NE(empty, kNoHandle);
    EXPECT_TRUE(QFileInfo::exists(scratchPath(QStringLiteral("missing.dbf"))));
    // The empty table created for the missing file reports -1 as its record count.
    EXPECT_EQ(GetRecordCount(empty), -1);
    EXPECT_TRUE(GetFields(empty).isEmpty());
    EXPECT_EQ(AppendRecord(empty), -1);

    // A handle that was never opened is refused by every call.
    const Handle unknown = 999;
    EXPECT_EQ(GetRecordCount(unknown), -1);
    EXPECT_EQ(AppendRecord(unknown), -1);
    EXPECT_FALSE(CloseDBF(unknown));
    // KillFile returns true for a path that does not exist.
    EXPECT_TRUE(KillFile(scratchPath(QStringLiteral("not-there"))));
}

TEST_F(DBaseTable, TempDirAndDirectoryLookup) {
    const QString temp = GetTempDir();
    EXPECT_TRUE(temp.endsWith('/'));
    EXPECT_TRUE(DirExists(temp));
    // An empty name gives the scratch directory itself.
    EXPECT_TRUE(DirExists(scratchPath(QString())));
    EXPECT_FALSE(DirExists(scratchPath(QStringLiteral("nowhere"))));
    // None of these calls left a message on the test UI.
    EXPECT_TRUE(ui.messages().isEmpty());
}

} // namespace
} // namespace trekora
