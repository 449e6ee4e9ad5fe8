// Photos made in the test and stamped with the exiv2 tool: their recording
// times are listed and matched, and geotags written into copies show in
// exiv2's report while the originals stay byte for byte.
#include "tools/ImageExif.h"
#include "support/TestEnvironment.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"
#include "tools/HotlinkMatch.h"
#include "tools/ImageFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

using namespace trekora;
using namespace trekora::tools;

namespace {

class ImageExifTest : public test::TestEnvironment {
protected:
    // Field settings are static, so they are cleared for each test; the fixture then needs the
    // exiv2 command-line tool, whose path the macro binds to tool, and a fresh photo folder under
    // the scratch path.
    void SetUp() override {
        TestEnvironment::SetUp();
        FieldSettings::SetFieldSettings({});
        TREKORA_REQUIRE_TOOL(tool, "exiv2");
        exiv2 = tool;
        folder = scratchPath("photos");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // Waits up to 30 s and returns only standard output, decoded as UTF-8; standard error is never
    // read.
    QString run(const QStringList& arguments) {
        QProcess process;
        process.start(exiv2, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // A small JPEG, stamped with the given EXIF tags ("Exif.Photo.X value").
    QString photo(const QString& name, const QStringList& tags) {
        // The JPEG is saved first, then each tag becomes an exiv2 "-M set ..." command applied in
        // place by the "mo" action; with no tags exiv2 is not run at all, so the file carries no
        // EXIF data.
        const QString path = QDir(folder).filePath(name);
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, "JPEG"));
        QStringList arguments;
        for (const QString& tag : tags)
            arguments << "-M"
                      << "set " + tag;
        if (!tags.isEmpty())
            run(arguments << "mo" << path);
        return path;
    }
    // A SHA-256 of the whole file, used to show a photo stayed byte for byte the same.
    static QByteArray digest(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    QString exiv2;
    QString folder;
};

TEST_F(ImageExifTest, FolderTimesAreListedAndMatchedToTheTrack) {
    photo("a.jpg", {"Exif.Photo.DateTimeOriginal 2005:07:04 09:01:00"});
    photo("b.jpg",
          {"Exif.Photo.DateTimeOriginal 2005:07:04 09:08:00", "Exif.Photo.SubSecTimeOriginal 25"});
    // Taken 10:04:30 in UTC+2: 08:04:30 UTC.
    photo("c.JPG", {"Exif.Photo.DateTimeOriginal 2005:07:04 10:04:30",
                    "Exif.Photo.OffsetTimeOriginal +02:00"});
    // d.jpg has no tags and notes.jpg is no JPEG despite its name: these two make up the
    // unreadable count below.
    photo("d.jpg", {});
    QFile text(QDir(folder).filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    // The pattern also picks up "c.JPG", and the listing comes back in name order a, b, c, d,
    // notes, as the indexes below expect.
    const FolderListing listing = ListImageFolder(folder, "*.jpg");
    ASSERT_EQ(listing.images.size(), 5u);
    EXPECT_EQ(listing.images[0].dateText, "2005:07:04 09:01:00");
    // The sub-second tag is added as a ".25" fraction and the offset tag as "+02:00", both forms
    // ParseDateText reads.
    EXPECT_EQ(listing.images[1].dateText, "2005:07:04 09:08:00.25");
    EXPECT_EQ(listing.images[2].fileName, "c.JPG");
    EXPECT_EQ(listing.images[2].dateText, "2005:07:04 10:04:30+02:00");
    EXPECT_EQ(listing.images[3].dateText, "");
    EXPECT_EQ(listing.unreadable, 2);
    EXPECT_TRUE(
        UnreadableSummary(listing).startsWith("2 images have no recording time (first: d.jpg"))
        << UnreadableSummary(listing).toStdString();

    // A track whose times are receiver seconds (UTC): 2005-07-04 08:05:00
    // and 09:07:00 UTC. The zoned photo c matches the first by its moment;
    // the second compares clock readings with a and b.
    HeadlessTableHost host;
    GpsTable table(host);
    table.setCurrentRecordType(RecordType::Track);
    // Receiver seconds count from 1989-12-31 UTC, so seconds(h, m) is the text a track point's
    // time column holds for that UTC moment.
    const qint64 epoch = QDateTime(QDate(1989, 12, 31), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    auto seconds = [epoch](int h, int m) {
        return QString::number(
            QDateTime(QDate(2005, 7, 4), QTime(h, m), Qt::UTC).toSecsSinceEpoch() - epoch);
    };
    const int timeCol = 12;
    ASSERT_TRUE(table.AddRecord("TRACK;t1;44.9;-93.2;0;0;true"));
    ASSERT_TRUE(table.AddRecord("TRACK;t2;44.9;-93.2;0;0;false"));
    ASSERT_EQ(table.FindColumn("time"), timeCol);
    table.grid().setText(1, timeCol, seconds(8, 5));
    table.grid().setText(2, timeCol, seconds(9, 7));
    // Traced: c is 08:04:30 UTC, 30 s before t1; against t2's 09:07 clock reading, b is about 60 s
    // after and a 360 s before, so b goes to t2 while a and d stay unlinked, giving 2 links.
    const MatchOutcome outcome =
        MatchImages(table, listing.images, {MatchMode::BestDate, 300, 0, folder});
    EXPECT_EQ(outcome.linked, 2);
    const int fileCol = table.FindColumn("filename");
    // The filename column holds the photo's full path, not its bare name.
    EXPECT_EQ(table.grid().text(1, fileCol), QDir(folder).filePath("c.JPG"));
    EXPECT_EQ(table.grid().text(2, fileCol), QDir(folder).filePath("b.jpg"));
}

TEST_F(ImageExifTest, GeotagsGoIntoCopiesOnly) {
    const QString original = photo("a.jpg", {"Exif.Photo.DateTimeOriginal 2005:07:04 09:01:00"});
    const QByteArray before = digest(original);
    const QString copy = scratchPath("a-geotagged.jpg");
    const QDateTime when(QDate(2005, 7, 4), QTime(14, 2, 3), Qt::UTC);
    // An empty return means success; 44.5 and -93.25 must come out as 44°30' North and 93°15'
    // West, the UTC moment split into GPSTimeStamp and GPSDateStamp, and the photo's own
    // DateTimeOriginal kept in the copy.
    EXPECT_EQ(WriteGeotagCopy(original, copy, {44.5, -93.25, 287.5, when.toSecsSinceEpoch()}), "");
    EXPECT_EQ(digest(original), before);

    // Compared with runs of blanks made single: the column widths vary.
    const QString report = run({"-pa", copy}).simplified();
    for (const char* expected :
         {"Exif.GPSInfo.GPSLatitudeRef                 Ascii       2  North",
          "Exif.GPSInfo.GPSLatitude                    Rational    3  44deg 30' 0\"",
          "Exif.GPSInfo.GPSLongitudeRef                Ascii       2  West",
          "Exif.GPSInfo.GPSLongitude                   Rational    3  93deg 15' 0\"",
          "Exif.GPSInfo.GPSAltitude                    Rational    1  287.5 m",
          "Exif.GPSInfo.GPSTimeStamp                   Rational    3  14:02:03",
          "Exif.GPSInfo.GPSDateStamp                   Ascii      11  2005:07:04",
          "Exif.GPSInfo.GPSMapDatum                    Ascii       7  WGS-84",
          "Exif.Photo.DateTimeOriginal                 Ascii      20  2005:07:04 09:01:00"})
        EXPECT_TRUE(report.contains(QString::fromLatin1(expected).simplified()))
            << expected << "\n"
            << report.toStdString();

    // Never over the original, never from a position that is none.
    EXPECT_NE(WriteGeotagCopy(original, original, {44.5, -93.25, {}, {}}), "");
    EXPECT_NE(WriteGeotagCopy(original, copy, {95, 0, {}, {}}), "");
    EXPECT_EQ(digest(original), before);
    EXPECT_NE(WriteGeotagCopy(QDir(folder).filePath("missing.jpg"), copy, {1, 1, {}, {}}), "");
}

} // namespace
