/*
 * Checks the bridge's three ways of saving table data into the fake map host: drawing graphics,
 * adding a shapefile layer and inserting into a geodatabase class. Each table segment becomes one
 * line or polygon, or each row one point. Shapefile saves rebuild the spatial index, add the layer
 * once and can fill length and area fields when the track_area setting asks for them. storeClass
 * registers a class in UTM metres for a save to find, and value reads back one stored field.
 * Geodatabase saves are checked for attributes, added fields, cancelling and a missing workspace.
 */
#include "MapBridgeFixture.h"
#include "core/Settings.h"

namespace trekora::test {
namespace {

using hosts::GeometryType;
using hosts::GraphicKind;
using hosts::MapGeometry;

// Seven track rows in two segments: rows 1-4 and 5-7.
const QStringList kTwoSegments = {"TRACK;T;45;-93;0;0;True",     "TRACK;T;45;-93;0;10;False",
                                  "TRACK;T;45;-93;10;10;False",  "TRACK;T;45;-93;10;0;False",
                                  "TRACK;U;45;-93;100;100;True", "TRACK;U;45;-93;100;110;False",
                                  "TRACK;U;45;-93;110;110;False"};

class SavingTest : public MapBridgeFixture {
protected:
    // A feature class in the fake at /data, of `type`, in UTM zone 15 (metres).
    hosts::FeatureClassRef storeClass(const QString& name, GeometryType type,
                                      std::vector<MapGeometry> shapes, bool withFilename = false,
                                      int factoryCode = 26915) {
        const hosts::FeatureClassRef ref{hosts::WorkspaceKind::ShapefileFolder, "/data",
                                         name + ".shp"};
        FakeMapHost::StoredClass c;
        c.info.ref = ref;
        c.info.aliasName = name;
        c.info.shapeType = type;
        c.info.fields = {{"Shape", hosts::FieldType::Geometry}};
        if (withFilename)
            c.info.fields.push_back({"filename", hosts::FieldType::String});
        c.info.spatialReference = {hosts::SpatialReferenceKind::Projected, "UTM 15N", factoryCode,
                                   "EPSG:26915", 1.0};
        for (auto& s : shapes)
            c.features.push_back({s, std::vector<QVariant>(c.info.fields.size())});
        map.classes[FakeMapHost::key(ref)] = c;
        return ref;
    }
    double value(const hosts::FeatureClassRef& ref, const QString& field, std::size_t feature = 0) {
        const auto& c = map.classes[FakeMapHost::key(ref)];
        // at() fails the lookup when the feature or the field index is out of range.
        return c.features.at(feature).values.at(std::size_t(c.info.findField(field))).toDouble();
    }
};

TEST_F(SavingTest, TableSegmentsBecomeGraphics) {
    struct Case {
        const char* shape;
        QStringList rows;
        std::vector<int> pointCounts; // per element added
        GraphicKind kind;
    };
    QStringList singleLast = kTwoSegments.mid(0, 4);
    singleLast << "TRACK;U;45;-93;100;100;True";
    // The closing point makes each polygon ring one point longer than its segment. A final segment
    // of one row gives no line, so singleLast yields only the four-point line. Points give one
    // marker per row.
    const Case cases[] = {
        {"Line", kTwoSegments, {4, 3}, GraphicKind::Line},
        {"polygon", kTwoSegments, {5, 4}, GraphicKind::Polygon}, // closed rings
        {"Line", singleLast, {4}, GraphicKind::Line},
        {"Point", kTwoSegments, {1, 1, 1, 1, 1, 1, 1}, GraphicKind::Marker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.rows.size()));
        map.graphics.clear();
        map.calls.clear();
        fillTable(app.table, "track", c.rows);
        bridge->Save_ToGraphics(c.shape);
        const auto drawn = map.graphicsOf(QString());
        ASSERT_EQ(drawn.size(), c.pointCounts.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].kind, c.kind);
            EXPECT_EQ(drawn[i].geometry.pointCount(), c.pointCounts[i]);
        }
        // Points go in with one call; the graphics are redrawn once.
        if (c.kind == GraphicKind::Marker) {
            // The double space is the empty name of the default graphics layer, followed by the
            // count of seven markers.
            EXPECT_EQ(map.callsStarting("addGraphics"), QStringList{"addGraphics  7"});
        }
        EXPECT_EQ(map.calls.last(), "refreshGraphics all");
    }
    // The status left behind comes from the last case, which converts seven point rows.
    EXPECT_EQ(app.status, "Converting Point Record 7 to Point Graphic");
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(SavingTest, ACoordinateThatIsNotANumberEndsTheSave) {
    // The second row's coordinate is the word north, which ends the save with error 13 before
    // anything is drawn, including the valid first row.
    fillTable(app.table, "track", {"TRACK;T;45;-93;0;0;True", "TRACK;T;45;-93;north;0;False"});
    bridge->Save_ToGraphics("Line");
    EXPECT_EQ(ui.messages(), QStringList{"Error #: 13 - Type mismatch in CArcMap.Save_ToGraphics"});
    EXPECT_TRUE(map.graphics.empty());
}

TEST_F(SavingTest, AShapefileLayerIsAddedOnceWithItsIndexAndHotLink) {
    const auto ref = storeClass("photos", GeometryType::Point, {MapGeometry::point({1, 2})}, true);
    bridge->Save_ToShapefile("/data/photos.shp");
    // Saving the same file twice rebuilds the index both times, adds the layer once and redraws it
    // on the second save.
    bridge->Save_ToShapefile("/data/photos.shp");
    EXPECT_EQ(map.callsStarting("rebuildSpatialIndex"),
              (QStringList{"rebuildSpatialIndex photos.shp idx_spatial",
                           "rebuildSpatialIndex photos.shp idx_spatial"}));
    // The class has a filename field, so it becomes the layer's hot-link.
    EXPECT_EQ(map.callsStarting("addLayer"), QStringList{"addLayer photos filename"});
    EXPECT_EQ(map.callsStarting("redrawLayer"), QStringList{"redrawLayer photos"});
    EXPECT_EQ(map.classes[FakeMapHost::key(ref)].spatialIndex, "idx_spatial");
    EXPECT_TRUE(ui.messages().isEmpty());

    storeClass("plain", GeometryType::Point, {});
    bridge->Save_ToShapefile("/data/plain.shp");
    EXPECT_EQ(map.callsStarting("addLayer").last(), "addLayer plain ");
    // Names compare without regard to case.
    map.mapLayers.push_back({"Trail", true, {}, {}});
    // The map already shows a layer named Trail, so TRAIL is redrawn under that name instead of
    // being added.
    storeClass("TRAIL", GeometryType::Point, {});
    bridge->Save_ToShapefile("/data/TRAIL.shp");
    EXPECT_EQ(map.callsStarting("redrawLayer").last(), "redrawLayer Trail");
}

TEST_F(SavingTest, LengthAndAreaFieldsUseTheUnitsAndFactors) {
    Settings::set("fields", "track_area", "1");
    const auto square =
        storeClass("square", GeometryType::Polygon,
                   {MapGeometry::polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}})});
    const auto line =
        storeClass("line", GeometryType::Polyline, {MapGeometry::polyline({{0, 0}, {600, 800}})});
    bridge->Save_ToShapefile("/data/square.shp");
    bridge->Save_ToShapefile("/data/line.shp");

    // The 100 by 100 metre square is 10000 square metres, about 2.471 acres.
    EXPECT_DOUBLE_EQ(value(square, "Acres"), 10000 / 4046.856422);
    // Square metres are derived back from the acres, not taken from the measured 10000.
    EXPECT_DOUBLE_EQ(value(square, "Area_mtr"), 10000 / 4046.856422 / 0.0002471044);
    EXPECT_NEAR(value(square, "Acres"), 2.471, 1e-3);
    EXPECT_NEAR(value(square, "Perim_mil"), 400 * 0.000621371, 1e-12);
    EXPECT_NEAR(value(line, "Length_mil"), 0.621371, 1e-12);
    // The line is 1000 metres long, but the stored metres come from the stored miles, so they read
    // 999.9997.
    EXPECT_NEAR(value(line, "Length_mtr"), 999.9997, 1e-4);
    EXPECT_EQ(map.callsStarting("addField square.shp"),
              (QStringList{"addField square.shp Acres 3", "addField square.shp Area_mtr 3",
                           "addField square.shp Perim_mil 3", "addField square.shp Perim_mtr 3"}));
    // The factor is printed at full double precision. The last word, own, marks the class's own
    // coordinate system, as opposed to map below.
    EXPECT_EQ(map.callsStarting("calculateField line.shp Length_mil"),
              QStringList{"calculateField line.shp Length_mil 0.00062137100000000001 1 own"});

    // Feet: the unit's metres per unit enters squared for areas.
    auto feet = storeClass("feet", GeometryType::Polygon,
                           {MapGeometry::polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}})});
    map.classes[FakeMapHost::key(feet)].info.spatialReference.metresPerUnit = 0.3048;
    bridge->Save_ToShapefile("/data/feet.shp");
    // At 0.3048 metres per foot, 10000 square feet is about 929 square metres, or about 0.23
    // acres.
    EXPECT_NEAR(value(feet, "Acres"), 10000 * 0.3048 * 0.3048 / 4046.856422, 1e-12);
}

TEST_F(SavingTest, LengthAndAreaNeedAKnownSystem) {
    Settings::set("fields", "track_area", "1");
    storeClass("lost", GeometryType::Polyline, {MapGeometry::polyline({{0, 0}, {1, 1}})}, false, 0);
    // With factory code 0 there is no system to measure in: a message is shown, no fields are
    // added, and the layer is still added.
    bridge->Save_ToShapefile("/data/lost.shp");
    EXPECT_EQ(ui.messages(),
              QStringList{"Please set the Dataframe projection properties\r\nCannot calculate area "
                          "and distance values without projection information."});
    EXPECT_EQ(ui.records()[0].title, "Dataframe Projection Not Set");
    EXPECT_TRUE(map.callsStarting("addField").isEmpty());
    EXPECT_EQ(map.callsStarting("addLayer"), QStringList{"addLayer lost "});

    // The map's system stands in, and the shapes are measured there.
    map.mapReference = {hosts::SpatialReferenceKind::Projected, "UTM 15N", 26915, "EPSG:26915",
                        1.0};
    map.mapLayers.clear();
    // The layer list is cleared so this save adds the layer again and computes with the map's
    // system.
    bridge->Save_ToShapefile("/data/lost.shp");
    EXPECT_EQ(map.callsStarting("calculateField lost.shp Length_mil").value(0).section(' ', -1),
              "map");

    // Not asked for: nothing is touched.
    Settings::set("fields", "track_area", "0");
    map.calls.clear();
    storeClass("quiet", GeometryType::Polyline, {MapGeometry::polyline({{0, 0}, {1, 1}})});
    bridge->Save_ToShapefile("/data/quiet.shp");
    EXPECT_TRUE(map.callsStarting("calculateField").isEmpty());
}

TEST_F(SavingTest, GeodatabaseFeaturesTakeTheirAttributesFromTheSegmentStart) {
    const hosts::FeatureClassRef ref{hosts::WorkspaceKind::GeoPackage, "/data/field.gpkg",
                                     "tracks"};
    FakeMapHost::StoredClass c;
    c.info.ref = ref;
    c.info.shapeType = GeometryType::Polyline;
    c.info.fields = {{"geom", hosts::FieldType::Geometry}, {"ident", hosts::FieldType::String}};
    map.classes[FakeMapHost::key(ref)] = c;
    map.catalogueAnswer = hosts::CatalogueChoice{"/data/field.gpkg", "tracks"};
    QStringList rows = kTwoSegments;
    // The first row carries an extra eighth value that is not a number; the save still succeeds
    // with no messages.
    rows[0] = "TRACK;T;45;-93;0;0;True;not a number";
    fillTable(app.table, "track", rows);
    bridge->Save_ToGeodatabase();

    EXPECT_EQ(map.callsStarting("chooseFeatureClass"),
              QStringList{"chooseFeatureClass Save To Existing Feature Class Save 3 "});
    // The two segments become two features inserted in one call.
    EXPECT_EQ(map.callsStarting("insertFeatures"), QStringList{"insertFeatures tracks 2"});
    const auto& stored = map.classes[FakeMapHost::key(ref)];
    ASSERT_EQ(stored.features.size(), 2u);
    const int ident = stored.info.findField("ident");
    const int lat = stored.info.findField("lat");
    ASSERT_GE(lat, 0); // missing fields were added
    EXPECT_EQ(stored.info.fields[std::size_t(lat)].type, hosts::FieldType::Double);
    EXPECT_EQ(stored.features[0].values[std::size_t(ident)].toString(), "T");
    EXPECT_EQ(stored.features[1].values[std::size_t(ident)].toString(), "U");
    // The first feature holds segment T's four points; its ident T comes from that segment's first
    // row.
    EXPECT_EQ(stored.features[0].shape.pointCount(), 4);
    EXPECT_EQ(app.status, "Saved 2 shapes successfully to tracks");
    // The track fields include "filename": the layer gets it as hot-link.
    EXPECT_EQ(map.callsStarting("addLayer"), QStringList{"addLayer tracks filename"});
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(SavingTest, GeodatabaseCancelAndMissingWorkspace) {
    fillTable(app.table, "track", kTwoSegments);
    // No catalogue answer is set, so the dialog counts as cancelled and no message is shown.
    bridge->Save_ToGeodatabase(); // the catalogue dialog is cancelled
    EXPECT_TRUE(ui.messages().isEmpty());
    // An empty workspace path gives error 5, and a GeoPackage that does not exist gives error 1006
    // when the class is opened.
    map.catalogueAnswer = hosts::CatalogueChoice{"", "tracks"};
    bridge->Save_ToGeodatabase();
    map.catalogueAnswer = hosts::CatalogueChoice{"/nowhere.gpkg", "tracks"};
    bridge->Save_ToGeodatabase();
    EXPECT_EQ(ui.messages(),
              (QStringList{"Error # 5 was generated by Save_ToGeodatabase\rNo Geodatabase "
                           "Specified -- CArcMap.Save_ToGeodatabase",
                           "Error # 1006 was generated by Map\rCannot open feature class tracks "
                           "-- CArcMap.FeatureClass_Open"}));
    // Neither failure inserts features or adds a layer.
    EXPECT_TRUE(map.callsStarting("insertFeatures").isEmpty());
    EXPECT_TRUE(map.callsStarting("addLayer").isEmpty());
}

} // namespace
} // namespace trekora::test
