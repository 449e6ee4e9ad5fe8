// GPX files in the table: reading every kind with the receivers' fields,
// the question which kind to load, errors with their line, writing and
// reading back, and gpsbabel reading what the program writes.
#include "IoTestSupport.h"
#include "io/FileImport.h"
#include "io/GpxImport.h"
#include "io/GpxReader.h"
#include "io/GpxWriter.h"
#include "io/ShapefileExport.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>

using namespace trekora;
using trekora::test::IoTest;

// Fixture for the GPX tests; load() sets the kind first, and an empty kind lets Open_File ask when
// the file holds several kinds.
class GpxTest : public IoTest {
protected:
    // Holds 2 waypoints, 2 routes of 3 points in all and 1 track of 3 points, as the question in
    // AFileOfSeveralKindsAsksWhichToLoad states.
    QString mixed() const { return test::testData("gpx/mixed.gpx"); }
    bool load(const QString& path, std::optional<RecordKind> kind) {
        io.gpxKind = kind;
        return Open_File(io, path);
    }
    // Every point of a GPX text as "lat lon ele time name" lines.
    static QStringList points(const QByteArray& gpx) {
        // Sink that turns each point into one line: lat and lon with 7 decimals, ele with 2 or
        // "-", time or "-", the name in brackets, and "|" when the point starts a segment, e.g.
        // "30.0000000 -97.0000000 100.00 631065700000 []|".
        struct Lines : GpxSink {
            QStringList lines;
            Flow point(GpxKind, const GpxPoint& p, bool starts) override {
                lines << QStringLiteral("%1 %2 %3 %4 [%5]%6")
                             .arg(p.lat, 0, 'f', 7)
                             .arg(p.lon, 0, 'f', 7)
                             .arg(p.ele ? QString::number(*p.ele, 'f', 2) : QStringLiteral("-"))
                             .arg(p.time ? QString::number(*p.time) : QStringLiteral("-"))
                             .arg(p.name, starts ? QStringLiteral("|") : QString());
                // Every point answers Flow::Go.
                return Flow::Go;
            }
        } sink;
        QBuffer buffer;
        buffer.setData(gpx);
        buffer.open(QIODevice::ReadOnly);
        // Reads from memory; a status other than Done fails the test, but the lines gathered so
        // far are still returned.
        GpxReader reader(buffer);
        EXPECT_EQ(reader.read(sink), GpxReader::Status::Done) << reader.error().toStdString();
        return sink.lines;
    }
};

TEST_F(GpxTest, WaypointsCarryTheReceiverFields) {
    ASSERT_TRUE(load(mixed(), RecordKind::Waypoint));
    EXPECT_EQ(table.currentRecordType(), "waypoint");
    ASSERT_EQ(table.recordCount(), 2);
    EXPECT_EQ(cell(1, "type"), "WAYPOINT");
    // The file's `&amp;` reference arrives as a plain ampersand.
    EXPECT_EQ(cell(1, "ident"), "CAMP & LAKE");
    EXPECT_EQ(cell(1, "lat"), "29.44557120");
    EXPECT_EQ(cell(1, "long"), "-98.60664100");
    EXPECT_EQ(cell(1, "altitude"), "219.97");
    EXPECT_EQ(cell(1, "comment"), "first night");
    EXPECT_EQ(cell(1, "symbol"), "151");
    EXPECT_EQ(cell(1, "dist"), "150");
    EXPECT_EQ(cell(1, "depth"), "12.5");
    EXPECT_EQ(cell(1, "display"), "1");
    EXPECT_EQ(cell(1, "address"), "1 Main St");
    EXPECT_EQ(cell(1, "city"), "San Antonio");
    EXPECT_EQ(cell(1, "state"), "TX");
    EXPECT_EQ(cell(1, "country"), "US");
    EXPECT_EQ(cell(1, "model"), "eTrex 30");
    // Without a comment the waypoint's time (in UTC) is kept there.
    EXPECT_EQ(cell(2, "comment"), "2024-05-01T09:30:15.500Z");
    EXPECT_EQ(cell(2, "lat"), "-0.25000000");
    EXPECT_EQ(cell(2, "symbol"), "8284");
    EXPECT_EQ(projections, std::vector<bool>{true});
}

TEST_F(GpxTest, RoutesAndTracksFollowTheHeaderAndSegmentConventions) {
    ASSERT_TRUE(load(mixed(), RecordKind::Route));
    ASSERT_EQ(table.recordCount(), 3);
    EXPECT_EQ(cell(1, "type"), "ROUTE");
    EXPECT_EQ(cell(1, "new_seg"), "true"); // the table's own mark of its first row
    // Later rows spell the mark capitalised; row 3 is where the second route begins.
    EXPECT_EQ(cell(2, "new_seg"), "False");
    EXPECT_EQ(cell(3, "new_seg"), "True");
    // Each row carries its route's number from the rte header.
    EXPECT_EQ(cell(1, "rnumber"), "7");
    EXPECT_EQ(cell(3, "rnumber"), "2");
    EXPECT_EQ(cell(2, "rident"), "To the lake");
    EXPECT_EQ(cell(2, "rcmnt"), "short way");
    EXPECT_EQ(cell(3, "rident"), "Back");
    EXPECT_EQ(cell(1, "symbol"), "8246");
    EXPECT_EQ(cell(2, "ident"), "R2");

    ASSERT_TRUE(load(mixed(), RecordKind::Track));
    ASSERT_EQ(table.recordCount(), 3);
    EXPECT_EQ(cell(1, "type"), "TRACK");
    EXPECT_EQ(cell(3, "ident"), "ACTIVE LOG");
    EXPECT_EQ(cell(2, "new_seg"), "False");
    EXPECT_EQ(cell(3, "new_seg"), "True");
    // Receiver seconds, as a download writes them.
    EXPECT_EQ(cell(1, "time"), "100");
    // Fractional seconds are kept.
    EXPECT_EQ(cell(2, "time"), "1083492000.25");
    // A point without a time leaves the cell empty.
    EXPECT_EQ(cell(3, "time"), "");
    EXPECT_EQ(cell(2, "altitude"), "101.5");
    EXPECT_EQ(cell(2, "depth"), "3.2");
    EXPECT_EQ(cell(1, "color"), "4");
}

TEST_F(GpxTest, HeightsArriveInTheUnitsMenusUnit) {
    // With feet chosen, the 100 m point shows as 328.08; saving converts back, so the written
    // point reads 100.00 again.
    io.heightsInFeet = [] { return true; };
    ASSERT_TRUE(load(mixed(), RecordKind::Track));
    EXPECT_EQ(cell(1, "altitude"), "328.08");
    const QString path = scratchPath("feet.gpx");
    ASSERT_TRUE(Save_Gpx(io, path));
    EXPECT_EQ(points(readFile(path)).value(0), "30.0000000 -97.0000000 100.00 631065700000 []|");
}

TEST_F(GpxTest, AFileOfSeveralKindsAsksWhichToLoad) {
    // The scripted answer "Track" is queued before the file is opened and picks the track kind.
    ui.answerInput(QStringLiteral("Track"));
    io.gpxKind.reset();
    ASSERT_TRUE(Open_File(io, mixed()));
    EXPECT_EQ(table.currentRecordType(), "track");
    ASSERT_FALSE(ui.records().isEmpty());
    const auto& asked = ui.records().first();
    EXPECT_EQ(asked.kind, ScriptedInteraction::Kind::Input);
    EXPECT_EQ(asked.text, "This GPX file holds 2 waypoints, 2 routes (3 points) and 1 track "
                          "(3 points).\r\nWhich do you want to load (waypoint, route or track)?");
    EXPECT_EQ(asked.title, "Load GPX File");
    EXPECT_EQ(asked.defaultText, "waypoint");

    // Cancel loads nothing; a file of one kind asks nothing.
    ui.clear();
    // No answer stands for Cancel: nothing is loaded and Open_File returns false.
    ui.answerInput(std::nullopt);
    EXPECT_FALSE(Open_File(io, mixed()));
    // A GPX 1.0 file holding waypoints only, which loads without a question.
    const QString one = writeFile("one.gpx", "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" "
                                             "version=\"1.0\"><wpt lat=\"1\" lon=\"2\"><name>A"
                                             "</name></wpt></gpx>");
    ui.clear();
    ASSERT_TRUE(Open_File(io, one));
    EXPECT_TRUE(ui.records().isEmpty());
    EXPECT_EQ(cell(1, "ident"), "A");
}

TEST_F(GpxTest, BadFilesAreErrorsThatNameTheLine) {
    // The name text is 70000 characters, above the 65536 limit named in the expected error.
    const QByteArray longText = "<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"1\"><name>" +
                                QByteArray(70000, 'x') + "</name></wpt></gpx>";
    QByteArray deep = "<gpx version=\"1.1\">";
    // 300 open elements, deeper than the nesting limit of 256.
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    // Each case is a file name, its bytes and text the error message must contain.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"tag", "<gpx version=\"1.1\">\n<wpt lat=\"1\" lon=\"2\">\n<name>x</nam>\n</wpt></gpx>",
         "Line 3: "},
        {"root", "<kml><wpt lat=\"1\" lon=\"2\"/></kml>", "Line 1: Not a GPX file"},
        {"empty", "", "Not a GPX file"},
        {"truncated", "<gpx version=\"1.1\">\n<wpt lat=\"1\" lon=\"2\">",
         "the file ends inside the GPX document"},
        {"dtd", "<!DOCTYPE gpx [<!ENTITY a \"aaaa\">]><gpx/>", "document type declaration"},
        {"text", longText, "longer than 65536 characters"},
        {"deep", deep, "nested deeper than 256"},
        {"token", "<gpx version=\"1.1\"><wpt lat=\"" + QByteArray(5 << 20, '1') + "\"/></gpx>",
         "longer than 4194304 bytes"},
        {"utf-8",
         "<gpx version=\"1.1\">\n<wpt lat=\"1\" lon=\"2\"><name>\xC3\x28</name></wpt></gpx>",
         "Line 2: Encountered incorrectly encoded content."},
        {"entity",
         "<gpx version=\"1.1\">\n\n<wpt lat=\"1\" lon=\"2\"><name>&nbsp;</name></wpt></gpx>",
         "Line 3: Entity 'nbsp' not declared."},
        {"encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-XY\"?><gpx version=\"1.1\"/>",
         "Line 1: Encoding EBCDIC-XY is unsupported"},
    };
    // Each case gets its own file; presetting the kind keeps any question away, so the first
    // message is the error, which must begin with "Error reading <path>" and a carriage return.
    for (const auto& c : cases) {
        ui.clear();
        const QString path = writeFile(QStringLiteral("%1.gpx").arg(c.name), c.bytes);
        io.gpxKind = RecordKind::Waypoint;
        EXPECT_FALSE(Open_File(io, path)) << c.name;
        const QString shown = ui.messages().value(0);
        EXPECT_TRUE(shown.startsWith("Error reading " + path + "\r")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(c.expected)))
            << c.name << ": " << shown.toStdString();
    }
}

// Names arrive as written: references, CDATA, other encodings, and the
// receivers' extensions under whatever prefix the file binds.
TEST_F(GpxTest, TextArrivesAsWrittenInEveryEncoding) {
    // The name holds a lone Latin-1 byte for é, a reference and a CDATA section; "+1.5" and "-2e0"
    // show the reader takes signs and exponents that the schema's decimal refuses, and the padded
    // depth arrives trimmed.
    const QByteArray body = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                            "xmlns:x=\"http://www.garmin.com/xmlschemas/WaypointExtension/v1\" "
                            "version=\"1.1\" creator=\"t\">\n<wpt lat=\"+1.5\" lon=\"-2e0\">"
                            "<name>Caf\xE9 &amp; <![CDATA[<Bar>]]></name><extensions>"
                            "<x:WaypointExtension><x:Depth> 3.25 </x:Depth></x:WaypointExtension>"
                            "</extensions></wpt></gpx>";
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body;
    QByteArray utf8 = body;
    // The one Latin-1 byte becomes its two UTF-8 bytes; without a declaration the file is read as
    // UTF-8.
    utf8.replace("\xE9", "\xC3\xA9");
    const QString text = QString::fromUtf8(utf8);
    // The FF FE byte-order mark is followed by the string's UTF-16 code units as the host stores
    // them.
    QByteArray utf16 = "\xFF\xFE";
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    for (const auto& [name, bytes] : {std::pair{"latin1.gpx", latin1}, std::pair{"utf8.gpx", utf8},
                                      std::pair{"utf16.gpx", utf16}}) {
        ASSERT_TRUE(load(writeFile(name, bytes), RecordKind::Waypoint)) << name;
        EXPECT_EQ(cell(1, "ident"), QString::fromUtf8("Caf\u00e9 & <Bar>")) << name;
        EXPECT_EQ(cell(1, "lat"), "1.50000000") << name;
        EXPECT_EQ(cell(1, "long"), "-2.00000000") << name;
        EXPECT_EQ(cell(1, "depth"), "3.25") << name;
    }
}

TEST_F(GpxTest, PointsWithoutAPositionAreRefusedAndTheRestLoaded) {
    // Six waypoints: A and the last one are good; B's latitude is out of range, C has a comma, D
    // lacks lon, and the fifth lon is 63 'x' bytes and a two-byte é, which the report shows as the
    // 63 x alone.
    const QString path = writeFile("bad.gpx", "<gpx version=\"1.1\">"
                                              "<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>"
                                              "<wpt lat=\"91\" lon=\"2\"><name>B</name></wpt>"
                                              "<wpt lat=\"1,5\" lon=\"2\"><name>C</name></wpt>"
                                              "<wpt lat=\"1\"><name>D</name></wpt>"
                                              "<wpt lat=\"1\" lon=\"" +
                                                  QByteArray(63, 'x') +
                                                  "\xC3\xA9\"/>"
                                                  "<wpt lat=\"3\" lon=\"4\"/></gpx>");
    ASSERT_TRUE(load(path, RecordKind::Waypoint));
    ASSERT_EQ(table.recordCount(), 2);
    EXPECT_EQ(cell(2, "ident"), "2"); // no name: the row number, as the table names records
    // Four refused and two loaded.
    EXPECT_EQ(io.report.count(IoReport::Kind::RefusedRecord), 4);
    // A long value is shown cut short, but never inside a character.
    EXPECT_EQ(io.report.problemLines().value(0),
              "4 records refused: record 2 lat \"91\" is out of range; record 3 lat \"1,5\" is "
              "not a number; record 4 lon \"\" is missing; record 5 lon \"" +
                  QString(63, u'x') + "\" is not a number");
}

// Round trip: each row's values before saving must equal the reloaded row's values.
TEST_F(GpxTest, WhatIsWrittenReadsBackTheSame) {
    for (const RecordKind kind : {RecordKind::Waypoint, RecordKind::Route, RecordKind::Track}) {
        ASSERT_TRUE(load(mixed(), kind));
        std::vector<QString> before;
        // Row 0 of the grid is the header, so records run from row 1 and rows() - 1 is their
        // count.
        for (int r = 1; r < table.grid().rows(); ++r)
            before.push_back(table.GetRowValues(r, false));
        const QString path = scratchPath("again.gpx");
        ASSERT_TRUE(Save_Gpx(io, path));
        ASSERT_TRUE(load(path, kind));
        ASSERT_EQ(table.grid().rows() - 1, int(before.size()));
        for (int r = 1; r < table.grid().rows(); ++r) {
            QString after = table.GetRowValues(r, false);
            after.replace("Trekora", "eTrex 30"); // the model is the file's creator
            EXPECT_EQ(after, before[size_t(r - 1)]) << recordTypeKey(kind).toStdString();
        }
    }
}

TEST_F(GpxTest, TracksSplitWhereASegmentStartsUnderAnotherName) {
    // The final True/False marks where a segment starts: the third north row opens a second
    // segment of the same track, and the change to south opens a new track.
    table.setCurrentRecordType(RecordType::Track);
    for (const char* row :
         {"TRACK;north;1;1;0;0;True", "TRACK;north;1.1;1;0;0;False", "TRACK;north;1.2;1;0;0;True",
          "TRACK;south;2;2;0;0;True", "TRACK;south;2.1;2;0;0;False", "TRACK;x;9;9;0;0;False"})
        ASSERT_TRUE(table.AddRecord(row));
    // Row 6 loses its latitude, so its point is left out and counted once as a value not written.
    table.grid().setText(6, col("lat"), "n/a");
    const QString path = scratchPath("split.gpx");
    ASSERT_TRUE(Save_Gpx(io, path));
    const QByteArray gpx = readFile(path);
    EXPECT_EQ(gpx.count("<trk>"), 2);
    EXPECT_EQ(gpx.count("<trkseg>"), 3);
    EXPECT_EQ(points(gpx),
              QStringList({"1.0000000 1.0000000 - - []|", "1.1000000 1.0000000 - - []",
                           "1.2000000 1.0000000 - - []|", "2.0000000 2.0000000 - - []|",
                           "2.1000000 2.0000000 - - []"}));
    EXPECT_EQ(io.report.count(IoReport::Kind::ValueNotWritten), 1);
}

// Seven points with latitudes 0 to 6 in one segment, then a segment with one point at latitude 8.
TEST_F(GpxTest, ReadsBlockByBlockWithoutLosingAPoint) {
    QByteArray gpx = "<gpx version=\"1.1\"><trk><name>T</name><trkseg>";
    for (int i = 0; i < 7; ++i)
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"1\"/>").arg(i).toUtf8();
    gpx += "</trkseg><trkseg><trkpt lat=\"8\" lon=\"1\"/></trkseg></trk></gpx>";
    const QString path = writeFile("blocks.gpx", gpx);
    ReadBlock block;
    block.maxRows = 3;
    // With at most 3 rows a block, the 8 points arrive as 3, 3 and 2 rows.
    io.block = &block;
    io.gpxKind = RecordKind::Track;
    QStringList lats, segments;
    std::vector<qint64> records;
    // Each Open_File call fills the table with the next block, and block.more tells whether
    // another remains.
    do {
        ASSERT_TRUE(Open_File(io, path));
        for (int r = 1; r < table.grid().rows(); ++r) {
            lats << cell(r, "lat").left(1);
            segments << cell(r, "new_seg");
        }
        // rowRecords numbers each row by its place in the whole file, so the numbers run on across
        // blocks.
        records.insert(records.end(), block.rowRecords.begin(), block.rowRecords.end());
    } while (block.more);
    // Reset so later loads read the file whole.
    io.block = nullptr;
    EXPECT_EQ(lats.join(""), "01234568");
    EXPECT_EQ(records, (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Index 5 is the last row of the second block, still inside the first segment; index 7 is the
    // second segment's only point.
    EXPECT_EQ(segments.value(5), "False");
    EXPECT_EQ(segments.value(7), "True");
}

// gpsbabel reads the program's GPX and writes back every point with its
// name, elevation and time.
TEST_F(GpxTest, GpsbabelKeepsEveryPointNameElevationAndTime) {
    // The macro provides the gpsbabel path used below.
    TREKORA_REQUIRE_TOOL(gpsbabel, "gpsbabel");
    for (const RecordKind kind : {RecordKind::Waypoint, RecordKind::Route, RecordKind::Track}) {
        ASSERT_TRUE(load(mixed(), kind));
        const QString ours = scratchPath("ours.gpx");
        const QString back = scratchPath("back.gpx");
        ASSERT_TRUE(Save_Gpx(io, ours));
        QProcess process;
        // GPX in, GPX out; the points of both files are then compared as lines.
        process.start(gpsbabel, {"-i", "gpx", "-f", ours, "-o", "gpx", "-F", back});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QStringList written = points(readFile(ours));
        // One written point per table record, so no row was dropped in writing.
        ASSERT_EQ(written.size(), table.recordCount());
        EXPECT_EQ(points(readFile(back)), written) << recordTypeKey(kind).toStdString();
    }
}

TEST_F(GpxTest, LoadFromAndSaveToFileTakeGpx) {
    // The filter list shown below has GPX as its fourth entry.
    ui.answerFile(mixed(), 4);
    io.gpxKind = RecordKind::Track;
    LoadFromFileCommand(io);
    // The dialog's title records the filter list it offered.
    EXPECT_EQ(ui.records().value(0).title,
              "ArcView Shapefile (*.shp)|*.shp|DBase IV (*.dbf)|*.dbf|Text File (*.txt)|*.txt|"
              "GPS Exchange Format (*.gpx)|*.gpx");
    EXPECT_EQ(ui.messages().value(0), "File was loaded successfully from " + mixed());
    EXPECT_EQ(table.recordCount(), 3);

    // An existing GPX file is replaced whole: no question about appending.
    const QString path = writeFile("old.gpx", "old");
    ui.clear();
    ui.answerFile(path, 6);
    ASSERT_TRUE(SaveToFileCommand(io));
    // A single message, with no question about appending.
    EXPECT_EQ(ui.messages(), QStringList{"File was written successfully to " + path});
    // The three points of the loaded track.
    EXPECT_EQ(points(readFile(path)).size(), 3);
}
