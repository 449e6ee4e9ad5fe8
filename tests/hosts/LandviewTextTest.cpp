/*
 * Table-driven checks of the text handling used with the landview partner: cutting words from
 * comma lists, parsing commands, fixed-width user-list lines and layer lists. It also checks the
 * byte layout of the measure dbf and the UTM conversion. Each row pairs an input with its expected
 * output, and failures print the input. Two tests compare against external tools, ogrinfo and
 * cs2cs, after TREKORA_REQUIRE_TOOL.
 */
#include "hosts/LandviewFiles.h"
#include "hosts/LandviewUtm.h"
#include "hosts/LandviewWords.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace trekora::test {
namespace {

using hosts::LandviewCommand;

// One row: the input text, word number n, the expected word, and the text as LV_GetTheWord leaves
// it, since it rewrites its argument in place.
struct WordCase {
    const char* text;
    int n;
    const char* word;
    const char* normalised;
};

TEST(LandviewWords, CutsOutTheNthWordAfterNormalising) {
    const WordCase cases[] = {
        {"TCL7,45.5,-93.25", 2, "45.5", "TCL7,45.5,-93.25"},
        // Empty fields vanish, so later words move forward.
        {"UPLOAD,track,,C:\\t.txt", 3, "C:\\t.txt", "UPLOAD,track,C:\\t.txt"},
        // Fewer words than asked for: the last word.
        {"UPLOAD,track,,C:\\t.txt", 5, "C:\\t.txt", "UPLOAD,track,C:\\t.txt"},
        {"   SOP,,,", 1, "SOP", "SOP"},
        {"SOP", 4, "SOP", "SOP"},
        // The first character stays, even a comma.
        {",,,a", 1, "", ",,a"},
        {",,,a", 3, "a", ",,a"},
        {"", 1, "", ""},
        {",,,", 2, "", ""},
        {"a,b", 0, "a", "a,b"},
    };
    // Each row checks both the returned word and the rewritten input. Example:
    // "UPLOAD,track,,C:\t.txt" becomes "UPLOAD,track,C:\t.txt", so word 3 is the path, and word 5
    // of those three words is also the path. Word 0 of "a,b" gives "a".
    for (const WordCase& c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(hosts::LV_GetTheWord(text, qint16(c.n)), QString::fromUtf8(c.word))
            << c.text << " word " << c.n;
        EXPECT_EQ(text, QString::fromUtf8(c.normalised)) << c.text;
    }
}

TEST(LandviewWords, ParsesCommandsAndIgnoresShortTexts) {
    struct Case {
        const char* text;
        LandviewCommand command;
        const char* words; // words 2 … 5 joined by "|"
    };
    // Command words match in any letter case. The two-character texts "EN" and "ab" are Ignored,
    // "END" is End, and an unknown code such as "RTC5" is Unknown. Missing words repeat the last
    // word.
    const Case cases[] = {
        {"dOwNlOaD,waypoint,point,C:\\x.shp", LandviewCommand::Download,
         "waypoint|point|C:\\x.shp|C:\\x.shp"},
        {"UPLOAD,track,,C:\\t.txt", LandviewCommand::Upload, "track|C:\\t.txt|C:\\t.txt|C:\\t.txt"},
        {"smt,Polygon,1", LandviewCommand::SaveMeasure, "Polygon|1|1|1"},
        {"EN", LandviewCommand::Ignored, "|||"},
        {"ab", LandviewCommand::Ignored, "|||"},
        {"END", LandviewCommand::End, "END|END|END|END"},
        {"RTC5", LandviewCommand::Unknown, "RTC5|RTC5|RTC5|RTC5"},
    };
    for (const Case& c : cases) {
        const hosts::LandviewMessage message =
            hosts::parseLandviewMessage(QString::fromUtf8(c.text));
        EXPECT_EQ(message.command, c.command) << c.text;
        // For Ignored messages only the command is checked.
        if (c.command == LandviewCommand::Ignored)
            continue;
        EXPECT_EQ(QStringList({message.word(2), message.word(3), message.word(4), message.word(5)})
                      .join('|'),
                  QString::fromUtf8(c.words))
            << c.text;
    }
}

TEST(LandviewFiles, UserListLinesHaveFixedWidths) {
    struct Case {
        const char* lat;
        const char* lon;
        const char* ident;
        const char* comment;
        int row;
        const char* line;
    };
    // Fields are padded or cut to 10, 10, 20 and 9 characters, and commas become underscores.
    // "45.123456789012" is cut to "45.1234567". An empty or blank ident, and an empty comment, are
    // replaced by the row number, as in rows 3 and 7. "a,b,c,d,e,f" becomes "a_b_c_d_e".
    const Case cases[] = {
        {"45.123456789012", "-93.5", "A,B", "note", 1,
         "45.1234567,-93.5     ,A_B                 ,note     "},
        {"1", "2", "", "", 3, "1         ,2         ,3                   ,3        "},
        {"1", "2", "  ", "a,b,c,d,e,f", 7, "1         ,2         ,7                   ,a_b_c_d_e"},
        {"1", "2", "abcdefghijklmnopqrstuvwxyz", "x", 2,
         "1         ,2         ,abcdefghijklmnopqrst,x        "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hosts::userListLine(c.lat, c.lon, c.ident, c.comment, c.row),
                  QString::fromLatin1(c.line));
}

TEST(LandviewFiles, LayerListReadsCommaOrLineSeparatedEntries) {
    struct Case {
        const char* content;
        const char* layers; // name=path joined by "|"
    };
    // The first value is the last entry index N, so "1" announces two entries. A first value that
    // is not a number, an empty text, or a negative N gives no layers.
    const Case cases[] = {
        {"1\r\n\"Roads\",\"/d/roads.shp\"\r\n\"Lakes\",\"/d/lakes.shp\"\r\n",
         "Roads=/d/roads.shp|Lakes=/d/lakes.shp"},
        {"0,Roads,/d/roads.shp", "Roads=/d/roads.shp"},
        // Entries 0 … N; a missing value ends the list without complaint.
        {"3\nA\n/a.shp\nB", "A=/a.shp"},
        {"x,A,/a.shp", ""},
        {"", ""},
        {"-1,A,/a.shp", ""},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const hosts::LandviewLayer& layer : hosts::parseLayerList(c.content))
            got << layer.name + '=' + layer.path;
        EXPECT_EQ(got.join('|'), QString::fromLatin1(c.layers)) << c.content;
    }
    // N = 40 announces 41 entries, but only 15 are returned.
    QByteArray many = "40";
    for (int i = 0; i < 41; ++i)
        many += QByteArray(",L") + QByteArray::number(i) + ",/l.shp";
    EXPECT_EQ(hosts::parseLayerList(many).size(), 15);
}

class MeasureTableTest : public TestEnvironment {};

TEST_F(MeasureTableTest, HeaderAndRecordsByteForByte) {
    // The .SHP extension is replaced by .dbf, and the name argument is updated in place.
    QString name = scratchPath("TmpShapeFile1.SHP");
    ASSERT_TRUE(hosts::LV_CreateDbaseFile(name, 2));
    EXPECT_EQ(name, scratchPath("TmpShapeFile1.dbf"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A 65-byte header, zero except for the bytes set below. It is followed by one right-aligned
    // 9-character ID per record ("        1", "        2") and a single closing byte.
    QByteArray expected(65, '\0');
    const unsigned char header[] = {3, 103, 9, 22, 2, 0, 0, 0, 65, 0, 9, 0};
    for (size_t i = 0; i < sizeof header; ++i)
        expected[int(i)] = char(header[i]);
    expected[29] = 87;
    expected.replace(32, 2, "ID");
    expected[43] = 'N';
    expected[48] = 8;
    expected[64] = 13;
    expected += "        1        2";
    expected += char(26);
    EXPECT_EQ(file.readAll(), expected);

    QString plain = scratchPath("measure");
    ASSERT_TRUE(hosts::LV_CreateDbaseFile(plain, 0));
    EXPECT_EQ(plain, scratchPath("measure.dbf"));
    QString negative = scratchPath("bad.dbf");
    // A negative count is refused.
    EXPECT_FALSE(hosts::LV_CreateDbaseFile(negative, -1));
}

// More than 255 shapes: the count fills all four bytes, and GDAL reads every record.
TEST_F(MeasureTableTest, CountsAbove255AreWholeForGdal) {
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    QString name = scratchPath("many.shp");
    ASSERT_TRUE(hosts::LV_CreateDbaseFile(name, 300));
    // For 300 records, the low count byte is 300 % 256 = 44 and the next one is 300 / 256 = 1. The
    // file size is 65 + 300 × 9 + 1 = 2766 bytes.
    const QByteArray bytes = hosts::measureTableBytes(300);
    EXPECT_EQ(quint8(bytes[4]), 300 % 256);
    EXPECT_EQ(quint8(bytes[5]), 300 / 256);
    EXPECT_EQ(bytes.size(), 65 + 300 * 9 + 1);
    QProcess gdal;
    gdal.start(ogrinfo, {"-al", "-so", name});
    ASSERT_TRUE(gdal.waitForFinished(30000));
    const QString out = QString::fromUtf8(gdal.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Feature Count: 300")) << out.toStdString();
    // GDAL may report the ID field as Real or Integer; only the width of 8 is required.
    EXPECT_TRUE(out.contains(QRegularExpression("ID: (Real|Integer).*\\(8"))) << out.toStdString();
}

TEST(LandviewUtm, CentralMeridianIsAtTheFalseEasting) {
    // Zone 15's central meridian is -93, where the easting is exactly the false easting 500000. On
    // the equator, the northing is 0.
    EXPECT_EQ(hosts::LV_LatLong2UTM(15, 45, -93).easting, 500000.0);
    EXPECT_EQ(hosts::LV_LatLong2UTM(15, 0, -93).northing, 0.0);
    EXPECT_EQ(hosts::LV_meridianDist(0), 0.0);
}

TEST(LandviewUtm, AgreesWithCs2csToTheMillimetre) {
    TREKORA_REQUIRE_TOOL(cs2cs, "cs2cs");
    const std::pair<double, double> points[] = {{44.97799, -93.2637}, {45, -93},       {0.5, -95.9},
                                                {48.5, -90.2},        {30.25, -94.75}, {60, -96}};
    QByteArray input;
    // For +proj=longlat, cs2cs reads longitude before latitude, so each input line is "lon lat"
    // with 8 decimals.
    for (const auto& [lat, lon] : points)
        input += QByteArray::number(lon, 'f', 8) + ' ' + QByteArray::number(lat, 'f', 8) + '\n';
    QProcess proj;
    // On the ellipsoid the measure tool is defined on (its e² is a hair off WGS 84's).
    const QStringList ellipsoid = {"+a=6378137", "+es=0.006694384442042606"};
    // Results are printed with %.4f, a resolution of 0.1 mm, finer than the 1 mm tolerance below.
    proj.start(cs2cs, QStringList{"-f", "%.4f", "+proj=longlat"} + ellipsoid +
                          QStringList{"+to", "+proj=utm", "+zone=15"} + ellipsoid);
    ASSERT_TRUE(proj.waitForStarted());
    proj.write(input);
    proj.closeWriteChannel();
    ASSERT_TRUE(proj.waitForFinished(30000));
    const QStringList lines =
        QString::fromUtf8(proj.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(points)));
    for (size_t i = 0; i < std::size(points); ++i) {
        // simplified() collapses cs2cs's spacing, so values[0] is the easting and values[1] the
        // northing.
        const QStringList values = lines[qsizetype(i)].simplified().split(' ');
        const hosts::UtmPoint ours = hosts::LV_LatLong2UTM(15, points[i].first, points[i].second);
        EXPECT_NEAR(ours.easting, values[0].toDouble(), 0.001) << lines[qsizetype(i)].toStdString();
        EXPECT_NEAR(ours.northing, values[1].toDouble(), 0.001)
            << lines[qsizetype(i)].toStdString();
    }
}

} // namespace
} // namespace trekora::test
