// Receivers that mount as a drive: the unit is found by its Garmin/GPX
// folder, a download reads its GPX files, an upload adds a file and never
// touches the unit's own.
#include "io/DriveTransfer.h"
#include "IoTestSupport.h"
#include "gps/DriveUnits.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace trekora;
using trekora::test::IoTest;

class DriveTransferTest : public IoTest {
protected:
    // Builds a unit tree in the scratch area: the ETREX30 GPX folder with Current and Archive
    // subfolders and four GPX files, holding 2, 1 and 1 track points and 2 waypoints. USBSTICK has
    // no such folder and must not count as a unit.
    void SetUp() override {
        IoTest::SetUp();
        root = scratchPath("ETREX30");
        gpx = root + "/Garmin/GPX";
        ASSERT_TRUE(QDir().mkpath(gpx + "/Current"));
        ASSERT_TRUE(QDir().mkpath(gpx + "/Archive"));
        put("Current/Current.gpx", track("ACTIVE LOG", {1.0, 1.1}));
        put("Archive/20240501.gpx", track("1 MAY 24", {2.0}));
        put("Track_B.gpx", track("B", {3.0}));
        put("Waypoints_01.gpx", "<gpx version=\"1.1\"><wpt lat=\"5\" lon=\"6\"><name>HOME</name>"
                                "</wpt><wpt lat=\"7\" lon=\"8\"><name>WORK</name></wpt></gpx>");
        ASSERT_TRUE(QDir().mkpath(scratchPath("USBSTICK/Music")));
    }
    void put(const QString& name, const QByteArray& bytes) {
        QFile file(gpx + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Builds a one-segment track with one point per latitude, all at longitude 1.
    static QByteArray track(const char* name, std::initializer_list<double> lats) {
        QByteArray text = "<gpx version=\"1.1\"><trk><name>" + QByteArray(name) + "</name><trkseg>";
        for (double lat : lats)
            text += "<trkpt lat=\"" + QByteArray::number(lat) + "\" lon=\"1\"/>";
        return text + "</trkseg></trk></gpx>";
    }
    // Every file below the unit's root with its contents' hash and time.
    QMap<QString, QString> unitFiles() const {
        // Each value joins the SHA-1 hex of the file's contents with its modification time in ISO
        // form with milliseconds. A rewrite that keeps the same bytes therefore still shows up.
        QMap<QString, QString> files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(
                path, QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex() +
                          QFileInfo(path).lastModified().toString(Qt::ISODateWithMs));
        }
        return files;
    }
    QString root, gpx;
};

TEST_F(DriveTransferTest, UnitsAreFoundByTheirGarminGpxFolder) {
    // The plain folder and the path that does not exist are both passed over, leaving only
    // ETREX30, named "Drive: " plus its folder name.
    const auto units =
        gps::DriveUnits::below({root, scratchPath("USBSTICK"), scratchPath("missing")});
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units[0].portName(), "Drive: ETREX30");
    EXPECT_EQ(units[0].gpxFolder, gpx);
    EXPECT_EQ(gps::DriveUnits::byPortName(units, "Drive: ETREX30").root, root);
    // An unknown port name gives a unit with an empty root.
    EXPECT_TRUE(gps::DriveUnits::byPortName(units, "Drive: OTHER").root.isEmpty());
}

TEST_F(DriveTransferTest, DownloadReadsCurrentArchiveAndTheFoldersFiles) {
    // Files are listed Current first, then Archive, then the GPX folder's own files.
    EXPECT_EQ(unitGpxFiles(gpx),
              QStringList({gpx + "/Current/Current.gpx", gpx + "/Archive/20240501.gpx",
                           gpx + "/Track_B.gpx", gpx + "/Waypoints_01.gpx"}));
    const DriveDownload tracks = DownloadFromDrive(io, gpx, RecordKind::Track);
    EXPECT_TRUE(tracks.ok);
    EXPECT_EQ(tracks.total, 4);
    EXPECT_EQ(tracks.received, 4);
    EXPECT_EQ(table.currentRecordType(), "track");
    QStringList idents;
    for (int r = 1; r < table.grid().rows(); ++r)
        idents << cell(r, "ident") + "@" + cell(r, "lat").left(3);
    // The four points are 2 from Current, 1 from Archive and 1 from Track_B. Each ident is the
    // track's name, and the latitude is compared by its first three characters.
    EXPECT_EQ(idents, QStringList({"ACTIVE LOG@1.0", "ACTIVE LOG@1.1", "1 MAY 24@2.0", "B@3.0"}));
    EXPECT_EQ(host.message, "Received 4 of 4 track points");
    // projections holds one recorded call, with true.
    EXPECT_EQ(projections, std::vector<bool>{true});

    const DriveDownload waypoints = DownloadFromDrive(io, gpx, RecordKind::Waypoint);
    EXPECT_EQ(waypoints.received, 2);
    EXPECT_EQ(cell(2, "ident"), "WORK");
    EXPECT_EQ(host.message, "Received 2 of 2 waypoints");
}

TEST_F(DriveTransferTest, TheUnitsFilesAreNeverModified) {
    const QMap<QString, QString> before = unitFiles();
    ASSERT_TRUE(DownloadFromDrive(io, gpx, RecordKind::Track).ok);
    // An upload named like an existing file takes the next free name.
    const QString first = newUploadPath(gpx);
    put(QFileInfo(first).fileName(), "<gpx version=\"1.1\"/>");
    QMap<QString, QString> withClash = unitFiles();
    const QString written = UploadToDrive(io, gpx);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_NE(written, first);
    EXPECT_TRUE(QFileInfo(written).fileName().startsWith("Trekora_"));
    QMap<QString, QString> after = unitFiles();
    EXPECT_TRUE(after.contains(written));
    after.remove(written);
    // Apart from the written file, nothing under the unit changed. Removing the clash file then
    // gives back the state before the download.
    EXPECT_EQ(after, withClash);
    withClash.remove(first);
    EXPECT_EQ(withClash, before);
    // What was uploaded reads back as the same track.
    ASSERT_TRUE(DownloadFromDrive(io, gpx, RecordKind::Track).ok);
    // The table holds 8 records: the 4 points read earlier were uploaded, and this download reads
    // them back beside the unit's original 4. The clash file holds no track and adds none.
    EXPECT_EQ(table.recordCount(), 8);
}
