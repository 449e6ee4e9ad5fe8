/*
 * Runs the map bridge against a GDAL-backed map host and checks the files it writes with the real
 * ogrinfo and ogr2ogr tools. makeClass seeds GeoPackage layers with ogr2ogr, and run captures a
 * tool's standard output. query turns an ogrinfo SQL report into one map of real-valued columns
 * per feature. The tests save a two-segment track to GeoPackage and shapefile classes, then
 * compare the stored length and area fields with GDAL's own measurements. They also check that a
 * failing insert leaves the class unchanged and that a shapefile read back keeps its segments.
 */
#include "MapBridgeFixture.h"
#include "core/Settings.h"
#include "io/ShapefileExport.h"
#include "support/GdalMapHost.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace trekora::test {
namespace {

using hosts::GeometryType;

class GdalInteropTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // SetUp stops before building the bridge when requireTool finds either tool missing.
        for (const char* tool : {"ogrinfo", "ogr2ogr"})
            if (requireTool(QString::fromLatin1(tool)).isEmpty())
                return;
        bridge = std::make_unique<hosts::CArcMap>(map, app);
        // Turns on the length and area fields, so each save also calculates them.
        Settings::set("fields", "track_area", "1");
        // The map is in UTM zone 15N in metres, so the track's projected coordinates are measured
        // in metres.
        map.mapReference = hosts::spatialReferenceOf("EPSG:26915");
    }
    // Finds the program on the search path and waits up to 60 seconds for it. A non-zero exit
    // fails the test and prints the tool's error output. The standard output is returned either
    // way.
    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(QStandardPaths::findExecutable(program), arguments);
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // A GeoPackage feature class made by ogr2ogr from one WKT shape.
    void makeClass(const QString& gpkg, const QString& name, const QString& type,
                   const QString& wkt) {
        const QString csv = scratchPath(name + ".csv");
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One CSV row with ident "old" carries the shape as WKT, so each new class starts with one
        // feature. ogr2ogr takes the geometry from the wkt column and drops that column.
        f.write(QStringLiteral("ident,wkt\nold,\"%1\"\n").arg(wkt).toUtf8());
        f.close();
        QStringList args{"-f",     "GPKG",
                         gpkg,     csv,
                         "-nln",   name,
                         "-a_srs", "EPSG:26915",
                         "-nlt",   type,
                         "-oo",    "GEOM_POSSIBLE_NAMES=wkt",
                         "-oo",    "KEEP_GEOM_COLUMNS=NO"};
        // Without -update, the second call would try to create the GeoPackage anew instead of
        // adding a layer to it.
        if (QFile::exists(gpkg))
            args.prepend("-update");
        run("ogr2ogr", args);
    }
    // The values of the named columns of a SQLite-dialect query, per feature.
    std::vector<std::map<QString, double>> query(const QString& source, const QString& sql) {
        const QString report = run("ogrinfo", {"-q", "-dialect", "SQLite", "-sql", sql, source});
        std::vector<std::map<QString, double>> rows;
        // Only columns reported as Real are collected; string columns such as ident are ignored.
        const QRegularExpression value(R"(^\s+(\w+) \(Real\) = (\S+)$)",
                                       QRegularExpression::MultilineOption);
        // Splitting at each feature header leaves the report's preamble as a block with no values,
        // and that block is dropped below.
        for (const QString& block : report.split("OGRFeature(SELECT)", Qt::SkipEmptyParts)) {
            std::map<QString, double> row;
            for (auto it = value.globalMatch(block); it.hasNext();) {
                const auto m = it.next();
                row[m.captured(1)] = m.captured(2).toDouble();
            }
            if (!row.empty())
                rows.push_back(row);
        }
        return rows;
    }
    static void expectRelative(double actual, double expected) {
        // The tolerance is one millionth of the expected value, so an expected 0 must match
        // exactly.
        EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-6) << actual << " vs " << expected;
    }

    GdalMapHost map;
    MapAppHost app;
    std::unique_ptr<hosts::CArcMap> bridge;
};

// Two segments of a track in metres: 4 and 3 points.
const QStringList kTrack = {
    "TRACK;T;45;-93;5000000;500000;True",  "TRACK;T;45;-93;5000300;500000;False",
    "TRACK;T;45;-93;5000300;500400;False", "TRACK;T;45;-93;5000000;500400;False",
    "TRACK;U;45;-93;5001000;501000;True",  "TRACK;U;45;-93;5001000;501250;False",
    "TRACK;U;45;-93;5001700;501250;False"};

TEST_F(GdalInteropTest, GeoPackageFeatureClassesTakeTheTrackWithLengthAndArea) {
    const QString gpkg = scratchPath("field.gpkg");
    makeClass(gpkg, "tracks", "LINESTRING", "LINESTRING(0 0,30 40)");
    makeClass(gpkg, "areas", "POLYGON", "POLYGON((0 0,0 100,100 100,100 0,0 0))");
    EXPECT_EQ(map.store.featureClasses(gpkg, GeometryType::Polyline), QStringList{"tracks"});
    EXPECT_EQ(map.store.featureClasses(gpkg, GeometryType::Polygon), QStringList{"areas"});

    fillTable(app.table, "track", kTrack);
    // The catalogue dialog answers with the tracks class, so the first save writes polylines
    // there.
    map.catalogueAnswer = hosts::CatalogueChoice{gpkg, "tracks"};
    bridge->Save_ToGeodatabase();
    // The output-shape prompt answers Polygon, so the second save turns the same segments into
    // rings in the areas class.
    app.io().chooseOutputShape = [] { return std::optional<QString>("Polygon"); };
    map.catalogueAnswer = hosts::CatalogueChoice{gpkg, "areas"};
    bridge->Save_ToGeodatabase();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();

    const QString info = run("ogrinfo", {"-so", gpkg, "tracks"});
    // The three features are the seeded "old" line plus one feature per track segment, T and U.
    EXPECT_TRUE(info.contains("Feature Count: 3")) << info.toStdString();
    for (const char* field : {"ident: String", "lat: Real", "Length_mil: Real", "Length_mtr: Real"})
        EXPECT_TRUE(info.contains(field)) << field;
    const QString idents =
        run("ogrinfo", {"-q", "-sql", "SELECT ident FROM tracks ORDER BY fid", gpkg});
    EXPECT_TRUE(idents.contains("ident (String) = T") && idents.contains("ident (String) = U"));

    const auto lines =
        query(gpkg, "SELECT Length_mil, Length_mtr, ST_Length(geom) AS l FROM tracks");
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& row : lines) {
        // 0.000621371 is the miles per metre used for lengths.
        expectRelative(row.at("Length_mil"), row.at("l") * 0.000621371);
        expectRelative(row.at("Length_mtr"), row.at("l"));
    }
    // Feature 1 is segment T: 300 + 400 + 300 metres makes 1000.
    EXPECT_DOUBLE_EQ(lines[1].at("l"), 1000);
    const auto areas = query(gpkg, "SELECT Acres, Area_mtr, Perim_mil, Perim_mtr, ST_Area(geom) "
                                   "AS a, ST_Perimeter(geom) AS p FROM areas");
    ASSERT_EQ(areas.size(), 3u);
    for (const auto& row : areas) {
        // Acres are the measured square metres divided by 4046.856422 square metres per acre.
        expectRelative(row.at("Acres"), row.at("a") / 4046.856422);
        // Square metres come from the stored acres through the rounded factor:
        // close to the measured area, 4e-6 above it.
        expectRelative(row.at("Area_mtr"), row.at("Acres") / 0.0002471044);
        EXPECT_NEAR(row.at("Area_mtr") / row.at("a"), 1.000004, 1e-6);
        expectRelative(row.at("Perim_mil"), row.at("p") * 0.000621371);
        expectRelative(row.at("Perim_mtr"), row.at("p"));
    }
    // Segment T closed into a ring is a 300 by 400 metre rectangle, giving 120000 square metres.
    EXPECT_DOUBLE_EQ(areas[1].at("a"), 120000);
}

TEST_F(GdalInteropTest, AFailedWriteLeavesTheFeatureClassAsItWas) {
    const QString gpkg = scratchPath("field.gpkg");
    makeClass(gpkg, "tracks", "LINESTRING", "LINESTRING(0 0,30 40)");
    const hosts::FeatureClassRef ref{hosts::WorkspaceKind::GeoPackage, gpkg, "tracks"};
    const std::vector<hosts::NewFeature> features = {
        {hosts::MapGeometry::polyline({{0, 0}, {1, 1}}), {{1, "good"}}},
        {hosts::MapGeometry{}, {{1, "no shape"}}},
    };
    // The second feature has an empty shape, so the insert throws MapError.
    EXPECT_THROW(map.store.insert(ref, features), hosts::MapError);
    // The count stays at the seeded one, so the good first feature was not kept either.
    EXPECT_TRUE(run("ogrinfo", {"-so", gpkg, "tracks"}).contains("Feature Count: 1"));
}

TEST_F(GdalInteropTest, AShapefileLayerGetsItsSpatialIndex) {
    fillTable(app.table, "track", kTrack);
    const QString path = scratchPath("trail.shp");
    // The track is first written as a line shapefile, and then the bridge adds that file to the
    // map.
    ASSERT_TRUE(Save_Shapefile(app.io(), "Line", true, path, false));
    bridge->Save_ToShapefile(path);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    // The .qix file next to the shapefile is the spatial index built for it.
    EXPECT_TRUE(QFile::exists(scratchPath("trail.qix")));
    EXPECT_EQ(map.callsStarting("addLayer"), QStringList{"addLayer trail filename"});
    const QString info = run("ogrinfo", {"-so", path, "trail"});
    // One feature per segment gives two features.
    EXPECT_TRUE(info.contains("Feature Count: 2")) << info.toStdString();
    EXPECT_TRUE(info.contains("Length_mil: Real (15.3)")) << info.toStdString();
    // The miles are stored with three decimals, as the field is defined.
    const auto rows = query(path, "SELECT Length_mil, ST_Length(geometry) AS l FROM trail");
    ASSERT_EQ(rows.size(), 2u);
    // 0.0005 is half a unit in the third decimal, which matches the field's precision.
    EXPECT_NEAR(rows[0].at("Length_mil"), rows[0].at("l") * 0.000621371, 0.0005);

    // Loaded back from the map, the track keeps its two segments.
    map.selectedMapLayer = hosts::LayerInfo{
        "trail", true, {hosts::WorkspaceKind::ShapefileFolder, scratchPath(""), "trail.shp"}, {}};
    bridge->Load_Layer();
    // The seven records are the four points of T plus the three of U.
    EXPECT_EQ(app.table.recordCount(), 7);
    // Grid row 0 is the header, so row 5 is the fifth record, the first point of segment U, and it
    // must be marked as a new segment.
    EXPECT_EQ(app.table.grid().text(5, app.table.FindColumn("new_seg")).toLower(), "true");
}

} // namespace
} // namespace trekora::test
