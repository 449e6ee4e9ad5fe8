// The photos linked to records leave as a point shapefile that GDAL reads
// with each photo's path, and as tagged copies beside the photos.
#include "tools/MatchesShapefile.h"
#include "support/TestEnvironment.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"
#include "tools/Geotagging.h"
#include "tools/ImageExif.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

using namespace trekora;
using namespace trekora::tools;

namespace {

// Three waypoints: w1 has a position and photo a.jpg, w2 a position but no photo, and w3 a
// latitude of "x" with photo b.jpg, so only w1 has both a position and a photo.
class MatchesShapefileTest : public test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        FieldSettings::SetFieldSettings({});
        ASSERT_TRUE(table.AddRecord("WAYPOINT;w1;44.5;-93.25;0;0;c"));
        ASSERT_TRUE(table.AddRecord("WAYPOINT;w2;45.0;-93.5;0;0;c"));
        ASSERT_TRUE(table.AddRecord("WAYPOINT;w3;x;-93.5;0;0;c"));
        folder = scratchPath("photos");
        ASSERT_TRUE(QDir().mkpath(folder));
        link(1, "a.jpg");
        link(3, "b.jpg");
    }
    void link(int row, const QString& name) {
        // The filename column is given the photo's full path under the scratch folder.
        table.grid().setText(row, table.FindColumn("filename"), QDir(folder).filePath(name));
    }
    static QString run(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        // Runs of blanks are collapsed, so the tool's aligned report lines compare with
        // single-spaced expected text.
        return QString::fromUtf8(process.readAllStandardOutput()).simplified();
    }

    HeadlessTableHost host;
    GpsTable table{host};
    QString folder;
};

TEST_F(MatchesShapefileTest, GdalReadsThePhotoPoints) {
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    const QString path = scratchPath("matches.shp");
    // An unrelated file already sits at the target path; the save must still succeed and the
    // report must show only the new point.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();

    const MatchesWritten written = SaveMatchesShapefile(table, path);
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    EXPECT_EQ(written.points, 1); // w2 has no photo, w3 no position
    const QString report = run(ogrinfo, {"-al", path});
    EXPECT_TRUE(report.contains("Feature Count: 1")) << report.toStdString();
    EXPECT_TRUE(report.contains("IDENT (String) = w1"));
    // The FILENAME attribute carries the photo's full path, and the geometry lists longitude
    // before latitude.
    EXPECT_TRUE(report.contains("FILENAME (String) = " + QDir(folder).filePath("a.jpg")));
    EXPECT_TRUE(report.contains("POINT (-93.25 44.5)"));
    EXPECT_TRUE(report.contains("WGS") && report.contains("84")) << report.toStdString();
    // Nothing is left behind in the folder but the shapefile's own files.
    for (const QString& name :
         QDir(scratchPath("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(name.startsWith("matches.") || name == "photos" || name.endsWith(".ini"))
            << name.toStdString();
}

TEST_F(MatchesShapefileTest, GeotaggedCopiesGoToTheirOwnFolder) {
    TREKORA_REQUIRE_TOOL(exiv2, "exiv2");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    // a.jpg is written without any EXIF data, so every GPS tag found later came from the
    // geotagging.
    ASSERT_TRUE(image.save(QDir(folder).filePath("a.jpg"), "JPEG"));
    table.grid().setText(1, table.FindColumn("altitude"), "100");
    table.grid().setText(1, table.FindColumn("comment"), "2005-07-04T14:02:03Z");
    // w2 now names a photo that does not exist, making it a failure rather than a record without a
    // photo.
    link(2, "missing.jpg");

    const GeotagOutcome outcome = GeotagMatchedCopies(table, folder, true);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.failed, 2); // missing.jpg, and b.jpg whose record has no position
    EXPECT_TRUE(outcome.firstFailure.startsWith("missing.jpg: "))
        << outcome.firstFailure.toStdString();
    const QString report = run(exiv2, {"-pa", QDir(folder).filePath(kGeotagFolder + "/a.jpg")});
    // The table's altitude of 100 comes out as 30.5 m, so the value is converted before it is
    // written.
    EXPECT_TRUE(report.contains("Exif.GPSInfo.GPSAltitude Rational 1 30.5 m"))
        << report.toStdString();
    // The comment column's ISO text supplies the GPS time stamp.
    EXPECT_TRUE(report.contains("Exif.GPSInfo.GPSTimeStamp Rational 3 14:02:03"));
    // exiv2 prints nothing for the original, which still has no metadata at all.
    EXPECT_TRUE(run(exiv2, {"-pa", QDir(folder).filePath("a.jpg")}).isEmpty());
}

} // namespace
