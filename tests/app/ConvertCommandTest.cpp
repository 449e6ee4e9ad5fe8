/*
 * Tests the convert command in two ways: runConvertCommand inside the test process, and the built
 * trekora program started with QProcess. The second way lets its exit status, stdout and stderr be
 * checked as a shell script sees them. The cases cover projecting into shapefiles, taking the
 * input system from a .prj or --from instead of the stored proj setting, and ESRI authority codes.
 * They also cover points that cannot be projected, inputs past the table limit, GPX files with
 * several kinds, and the warning for data outside the output system's area. The expected exit
 * statuses are 0 for success, 1 for a refused input or projection, 2 for wrong arguments and 3
 * when some rows were not written.
 */
#include "app/ConvertCommand.h"
#include "core/Settings.h"
#include "shapes/CFileName.h"
#include "shapes/CPoint.h"
#include "shapes/CShapeFile.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace trekora;

// Helpers shared by the tests: files are written under scratchPath and read back as bytes, as CSV
// rows or as single shapefile points.
class ConvertCommandTest : public test::TestEnvironment {
protected:
    // Returns the full path for use as a command argument. A failed open is reported, but the test
    // goes on with that path.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(scratchPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        // A missing or unreadable file reads as empty, so a later content check fails instead of
        // the test stopping here.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    struct Run {
        int status = -1;
        QByteArray out, err;
    };
    // The program itself, as a user runs it from a shell.
    Run runProgram(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_CONFIG_HOME point into the scratch folder, so the child process keeps its
        // settings there and not in the user's own configuration.
        env.insert("HOME", scratchPath("home"));
        env.insert("XDG_CONFIG_HOME", scratchPath("home/.config"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TREKORA_BIN_DIR "/trekora"),
                      QStringList{"convert"} + arguments);
        // Waits two minutes at most. A timeout fails the check, but whatever output and status
        // exist are still returned.
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    // The first data line's values by header name.
    static QHash<QString, QString> firstRow(const QByteArray& csv) {
        // A plain comma split with no quoting. The header "type,ident,lat" with the line
        // "TRACK,a,1" gives type→TRACK, ident→a and lat→1. trimmed() removes the \r of CRLF lines,
        // names or values beyond the shorter line are dropped, and fewer than two lines give an
        // empty map.
        const QList<QByteArray> lines = csv.split('\n');
        QHash<QString, QString> row;
        if (lines.size() < 2)
            return row;
        const QList<QByteArray> names = lines[0].trimmed().split(',');
        const QList<QByteArray> values = lines[1].trimmed().split(',');
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
            row.insert(QString::fromUtf8(names[i]), QString::fromUtf8(values[i]).trimmed());
        return row;
    }

    static std::shared_ptr<CPoint> point(const QString& shapefile, int index) {
        CShapeFile file;
        file.SetFileSpec(CFileName(shapefile), 0, 0, false);
        // Items are numbered from 1 in these tests. An item that is not a CPoint gives a null
        // pointer.
        return std::dynamic_pointer_cast<CPoint>(file.Item(index));
    }
};

TEST_F(ConvertCommandTest, ProjectsIntoAShapefileWithoutChangingTheStoredProjection) {
    // The stored projection is geographic, and the command's --proj must not overwrite it.
    Settings::set("proj", "proj", "4326");
    const QString input = write("in.csv", "ident,lat,long\r\nA,44.97,-93.26\r\nB,44.98,-93.25\r\n");
    const QString output = scratchPath("out.shp");
    ASSERT_EQ(runConvertCommand({input, output, "--proj", "26915"}), 0);
    setUserInteraction(&ui); // the command installs its own channel while it runs
    EXPECT_EQ(Settings::get("proj", "proj"), "4326");
    // The .prj names the UTM zone 15N system that --proj 26915 selected.
    EXPECT_TRUE(read(scratchPath("out.prj")).contains("NAD_1983_UTM_Zone_15N"));
    CShapeFile file;
    file.SetFileSpec(CFileName(output), 0, 0, false);
    ASSERT_EQ(file.Count(), 2);
    const auto first = std::dynamic_pointer_cast<CPoint>(file.Item(1));
    // These are the expected UTM easting and northing of A, at 44.97 N, 93.26 W.
    EXPECT_NEAR(first->X(), 479497.332, 0.01);
    EXPECT_NEAR(first->Y(), 4979650.666, 0.01);

    // Text back out again, unprojected, comma-delimited.
    const QString csv = scratchPath("back.csv");
    ASSERT_EQ(runConvertCommand({input, csv}), 0);
    // Without --proj the output is lat/long text with a type column first.
    EXPECT_TRUE(read(csv).startsWith("type,ident,lat,long,"));
}

TEST_F(ConvertCommandTest, FailuresExitNonZero) {
    const QString noCoordinates = write("bad.txt", "a,b\r\n1,2\r\n");
    // Exit 1 for an input without coordinate columns and for an input file that does not exist.
    EXPECT_EQ(runConvertCommand({noCoordinates, scratchPath("x.shp")}), 1);
    EXPECT_EQ(runConvertCommand({scratchPath("missing.txt"), scratchPath("x.shp")}), 1);
    // Exit 2 for a missing output path and for an unknown --shape value.
    EXPECT_EQ(runConvertCommand({noCoordinates}), 2);
    EXPECT_EQ(runConvertCommand({noCoordinates, scratchPath("x.shp"), "--shape", "circle"}), 2);
    const QString good = write("good.txt", "ident,lat,long\r\nA,1,2\r\n");
    // An unknown EPSG code fails with 1 even for a good input, and none of the failed runs leaves
    // x.shp behind.
    EXPECT_EQ(runConvertCommand({good, scratchPath("x.shp"), "--proj", "999999"}), 1);
    EXPECT_FALSE(QFile::exists(scratchPath("x.shp")));
}

TEST_F(ConvertCommandTest, RunsWithoutADisplay) {
    const QString input = write("t.csv", "type,ident,lat,long,new_seg\r\nTRACK,a,1,2,true\r\n"
                                         "TRACK,b,1.5,2.5,false\r\nTRACK,c,2,2,false\r\n");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables no display is reachable, so the command must finish without one.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("HOME", scratchPath("home"));
    env.insert("XDG_CONFIG_HOME", scratchPath("home/.config"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TREKORA_BIN_DIR "/trekora"),
                  {"convert", input, scratchPath("t.shp"), "--shape", "polygon"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Stdout is exactly one line, with the record count and the output path.
    EXPECT_EQ(process.readAllStandardOutput(),
              "wrote 3 records to " + scratchPath("t.shp").toUtf8() + "\n");
    CShapeFile file;
    file.SetFileSpec(CFileName(scratchPath("t.shp")), 0, 0, false);
    // Shape type 5 is the shapefile polygon type that --shape polygon asked for.
    EXPECT_EQ(file.fileType(), 5);
}

TEST_F(ConvertCommandTest, InputSystemComesFromTheFileNeverFromTheStoredSetting) {
    // The test is skipped when ogr2ogr is not found; ogr2ogr builds the input shapefiles
    // independently of the program under test.
    TREKORA_REQUIRE_TOOL(ogr2ogr, "ogr2ogr");
    // The stored projection of a user who once chose UTM 15N must not make a
    // plain WGS 84 shapefile read as UTM coordinates.
    Settings::set("proj", "proj", "26915");
    const QString csv = write("src.csv", "name,lat,lon\r\nA,44.97,-93.26\r\n");
    auto ogr = [&](const QStringList& args) {
        QProcess process;
        process.start(ogr2ogr, args);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    // wgs.shp holds the CSV points with an EPSG:4326 .prj.
    ogr({"-f", "ESRI Shapefile", scratchPath("wgs.shp"), csv, "-oo", "X_POSSIBLE_NAMES=lon", "-oo",
         "Y_POSSIBLE_NAMES=lat", "-a_srs", "EPSG:4326"});
    // utm.shp holds the same points reprojected to EPSG:26915, with that system's .prj.
    ogr({"-f", "ESRI Shapefile", scratchPath("utm.shp"), csv, "-oo", "X_POSSIBLE_NAMES=lon", "-oo",
         "Y_POSSIBLE_NAMES=lat", "-s_srs", "EPSG:4326", "-t_srs", "EPSG:26915"});
    ogr({"-f", "ESRI Shapefile", scratchPath("bare.shp"), csv, "-oo", "X_POSSIBLE_NAMES=lon", "-oo",
         "Y_POSSIBLE_NAMES=lat"});
    // bare.shp has no .prj at all, yet its coordinates must come back as lat/long, not read in the
    // stored 26915.
    QFile::remove(scratchPath("bare.prj"));

    for (const char* name : {"wgs", "utm", "bare"}) {
        SCOPED_TRACE(name);
        const QString out = scratchPath(QString(name) + "-out.csv");
        ASSERT_EQ(runConvertCommand({scratchPath(QString(name) + ".shp"), out}), 0);
        setUserInteraction(&ui);
        const auto row = firstRow(read(out));
        // All three files give back the CSV's coordinates to within 1e-7 degrees.
        EXPECT_NEAR(row.value("lat").toDouble(), 44.97, 1e-7);
        EXPECT_NEAR(row.value("long").toDouble(), -93.26, 1e-7);
    }
    // Declared by hand, the .prj is overruled.
    ASSERT_EQ(runConvertCommand({scratchPath("wgs.shp"), scratchPath("from.csv"), "--from",
                                 "EPSG:4326", "--proj", "EPSG:26915"}),
              0);
    setUserInteraction(&ui);
    const auto utm = firstRow(read(scratchPath("from.csv")));
    // --from 4326 with --proj 26915 gives the same easting as the first test.
    EXPECT_NEAR(utm.value("x_proj").toDouble(), 479497.332, 0.01);
    // The conversions leave the stored setting at 26915.
    EXPECT_EQ(Settings::get("proj", "proj"), "26915");

    const Run note = runProgram({scratchPath("utm.shp"), scratchPath("note.csv")});
    EXPECT_EQ(note.status, 0) << note.err.toStdString();
    // The program names on stderr the system it took from utm.shp's .prj, and still succeeds.
    EXPECT_TRUE(note.err.contains("input coordinates in EPSG:26915")) << note.err.toStdString();
}

TEST_F(ConvertCommandTest, ProjectedOnlyTextNeedsFrom) {
    const QString input = write("xy.csv", "ident,y_proj,x_proj\r\nA,4979650.666,479497.332\r\n");
    const Run refused = runProgram({input, scratchPath("a.csv")});
    EXPECT_EQ(refused.status, 1);
    // Status 1, with a message naming the projected columns and --from, and no a.csv is written.
    EXPECT_TRUE(refused.err.contains("y_proj/x_proj") && refused.err.contains("--from"))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(scratchPath("a.csv")));

    // With --from 26915, the easting and northing of the first test go back to 44.97, −93.26.
    ASSERT_EQ(runConvertCommand({input, scratchPath("b.csv"), "--from", "26915"}), 0);
    setUserInteraction(&ui);
    const auto row = firstRow(read(scratchPath("b.csv")));
    EXPECT_NEAR(row.value("lat").toDouble(), 44.97, 1e-7);
    EXPECT_NEAR(row.value("long").toDouble(), -93.26, 1e-7);
}

TEST_F(ConvertCommandTest, EsriAndPrefixedCodes) {
    const QString input = write("in.csv", "ident,lat,long\r\nA,39.0,-96.0\r\nB,44.97,-93.26\r\n");
    // The bare number, the ESRI prefix and its lowercase form all select the same system.
    for (const char* code : {"102003", "ESRI:102003", "esri:102003"}) {
        SCOPED_TRACE(code);
        const QString out = scratchPath("albers.shp");
        ASSERT_EQ(runConvertCommand({input, out, "--proj", code}), 0);
        setUserInteraction(&ui);
        EXPECT_TRUE(read(scratchPath("albers.prj")).contains("USA_Contiguous_Albers_Equal_Area"));
        // cs2cs's figures for 39 N, 96 W on the central meridian.
        EXPECT_NEAR(point(out, 1)->X(), 0.0, 0.001);
        EXPECT_NEAR(point(out, 1)->Y(), 168123.8531, 0.001);
    }
    ASSERT_EQ(runConvertCommand({scratchPath("albers.shp"), scratchPath("back.csv")}), 0);
    setUserInteraction(&ui);
    // The written .prj is read back, so the round trip returns latitude 39.
    EXPECT_NEAR(firstRow(read(scratchPath("back.csv"))).value("lat").toDouble(), 39.0, 1e-7);
    // The same number under the EPSG prefix, and an unknown authority prefix, are both refused
    // with 1.
    EXPECT_EQ(runConvertCommand({input, scratchPath("x.shp"), "--proj", "EPSG:102003"}), 1);
    EXPECT_EQ(runConvertCommand({input, scratchPath("x.shp"), "--from", "nonsense:1"}), 1);
}

TEST_F(ConvertCommandTest, PointsThatCannotBeProjectedAreNamedAndNotWritten) {
    // A view of the northern half of the globe: the southern point has no
    // place in it. cs2cs prints "* *" for it; it must not become 0, 0.
    const QString input = write("in.csv", "ident,lat,long\r\nA,45,10\r\nB,-45,10\r\nC,60,20\r\n");
    const Run run = runProgram({input, scratchPath("out.shp"), "--proj", "ESRI:102035"});
    // Status 3 marks a partial write, which a script can tell apart from both success and failure.
    EXPECT_EQ(run.status, 3);
    // The skipped row is named by its record number, with longitude first.
    EXPECT_TRUE(run.err.contains("1 rows not written, their coordinates could not be projected to "
                                 "ESRI:102035: record 2 (10, -45)"))
        << run.err.toStdString();
    CShapeFile file;
    file.SetFileSpec(CFileName(scratchPath("out.shp")), 0, 0, false);
    // Only A and C are written, and both northings lie far from 0.
    ASSERT_EQ(file.Count(), 2);
    for (int i = 1; i <= 2; ++i)
        EXPECT_GT(std::abs(point(scratchPath("out.shp"), i)->Y()), 1000.0);
}

TEST_F(ConvertCommandTest, StreamsPastTheTableLimit) {
    // 40000 rows, enough to pass the table limit, so the command has to stream them.
    const int rows = 40000;
    QByteArray points = "ident,lat,long\r\n";
    QByteArray track = "type,ident,lat,long,new_seg\r\n";
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Row 7 becomes "P7,45.7,-93.7"; row 40000 becomes "P40000,45.40000,-93.40000".
        points += "P" + n + ",45." + n + ",-93." + n + "\r\n";
        track += "TRACK,t,45." + n + ",-93." + n + ",false\r\n";
    }
    const QString pointsCsv = write("points.csv", points);
    ASSERT_EQ(runConvertCommand({pointsCsv, scratchPath("p.shp"), "--proj", "26915"}), 0);
    setUserInteraction(&ui);
    CShapeFile file;
    file.SetFileSpec(CFileName(scratchPath("p.shp")), 0, 0, false);
    ASSERT_EQ(file.Count(), rows);
    // The last point is the last row's, in the same place as a short file's.
    const QString lastCsv = write("last.csv", "ident,lat,long\r\nP40000,45.40000,-93.40000\r\n");
    ASSERT_EQ(runConvertCommand({lastCsv, scratchPath("last.shp"), "--proj", "26915"}), 0);
    setUserInteraction(&ui);
    // The 40000th point matches the point of the single-row file with the same coordinates, so the
    // last row came out last.
    EXPECT_NEAR(point(scratchPath("p.shp"), rows)->X(), point(scratchPath("last.shp"), 1)->X(),
                1e-6);

    // And back: a shapefile and its table past the limit, to text.
    ASSERT_EQ(runConvertCommand({scratchPath("p.shp"), scratchPath("p.csv")}), 0);
    setUserInteraction(&ui);
    // The output holds the header plus 40000 data lines, each ending in a newline.
    EXPECT_EQ(read(scratchPath("p.csv")).count('\n'), rows + 1);

    // A line keeps all its vertices in one table: too long a track is refused whole.
    EXPECT_EQ(runConvertCommand({write("track.csv", track), scratchPath("t.shp")}), 1);
    EXPECT_FALSE(QFile::exists(scratchPath("t.shp")));
}

TEST_F(ConvertCommandTest, GpxNeedsTheKindWhenItHoldsSeveral) {
    const QString input = QStringLiteral(TREKORA_SOURCE_DIR "/tests/data/gpx/mixed.gpx");
    const QString csv = scratchPath("trk.csv");
    const Run several = runProgram({input, csv});
    // Status 1, with a message counting each kind, and no CSV is written.
    EXPECT_EQ(several.status, 1);
    EXPECT_TRUE(several.err.contains("holds 2 waypoints, 2 routes (3 points) and 1 track "
                                     "(3 points): choose one with --type waypoint|route|track"))
        << several.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv));

    ASSERT_EQ(runProgram({input, csv, "--type", "track"}).status, 0);
    const QHash<QString, QString> row = firstRow(read(csv));
    EXPECT_EQ(row.value("type"), "TRACK");
    EXPECT_EQ(row.value("ident"), "ACTIVE LOG");
    // These are the first track point's type, ident and time as the test file holds them.
    EXPECT_EQ(row.value("time"), "100");

    // And back into GPX: the waypoints of a text file.
    const QString gpx = scratchPath("w.gpx");
    const QString text = write("w.csv", "ident,lat,long,ele\r\nA,44.97,-93.26,250\r\n");
    ASSERT_EQ(runProgram({text, gpx}).status, 0);
    // A text file's rows become GPX waypoints that keep their elevation.
    EXPECT_TRUE(read(gpx).contains("<wpt lat=\"44.97\" lon=\"-93.26\">\n  <ele>250</ele>"))
        << read(gpx).toStdString();
    // An unknown --type value is an argument error, status 2.
    EXPECT_EQ(runProgram({input, gpx, "--type", "lake"}).status, 2);
}

// Data outside the output system's area are written all the same; a script
// hears of it in one warning line, and the exit status does not change.
TEST_F(ConvertCommandTest, WarnsOfDataOutsideTheOutputSystemsArea) {
    const QString prague =
        write("prague.csv", "ident,lat,long\r\nA,50.08,14.42\r\nB,50.09,14.44\r\n");
    const QString itasca =
        write("itasca.csv", "ident,lat,long\r\nA,47.19,-95.17\r\nB,47.24,-95.21\r\n");
    // The exact warning line names the system asked for and one whose area fits the data.
    const QByteArray warning =
        "convert: warning: the data lie outside the area of NAD83 / UTM zone 15N (EPSG:26915); "
        "WGS 84 / UTM zone 33N (EPSG:32633) fits them\n";
    struct Case {
        QString input;
        const char* code;
        bool warned;
    };
    // Prague in UTM 15N lies outside that zone and is warned of. UTM 33N fits Prague, and the
    // Itasca points lie in 15N, so neither of those warns.
    const Case cases[] = {
        {prague, "26915", true},
        {prague, "32633", false},
        {itasca, "26915", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(c.input, c.code).toStdString());
        const Run run = runProgram({c.input, scratchPath("out.csv"), "--proj", c.code});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // The records are written in every case, warning or not.
        EXPECT_TRUE(run.out.startsWith("wrote 2 records to "));
        EXPECT_EQ(run.err.contains(warning), c.warned) << run.err.toStdString();
        // No other warning appears where none is expected.
        EXPECT_EQ(run.err.contains("warning"), c.warned) << run.err.toStdString();
    }
}
