// The map model without a window: layers read from shapefiles and
// GeoPackages and reprojected into the map's system, selection, extents and
// the view's geometry, and named graphics layers.
#include "MapFixtures.h"

#include "app/map/MapLayerReader.h"
#include "app/map/MapModel.h"
#include "proj/ProjectionBridge.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <cmath>

using namespace trekora;
using namespace trekora::map;
using test::FixtureFeature;
using test::FixtureGeometry;

namespace {

class MapModelTest : public test::TestEnvironment {};

// Projects a longitude/latitude pair into system 32615 through ProjectionBridge. It uses EXPECT
// rather than ASSERT because gtest's ASSERT macros only work in functions returning void.
QPointF utm15(double lon, double lat) {
    double x = lon, y = lat;
    const auto system = findCoordinateSystem(QStringLiteral("32615"));
    EXPECT_TRUE(system);
    EXPECT_TRUE(ProjectionBridge::instance().transform(system->definition, true, &x, &y, 1));
    return {x, y};
}

// Makes one feature per point, each with one part of one vertex and no field values; the geometry
// kind stays at MapLayer's default.
MapLayer pointLayer(const std::vector<QPointF>& points) {
    MapLayer layer;
    layer.name = QStringLiteral("points");
    std::vector<MapFeature> features;
    for (const QPointF& p : points)
        features.push_back({{{p}}, {}, {}});
    layer.setFeatures(std::move(features));
    return layer;
}

// A 10 by 10 polygon from (0, 0) whose ring repeats its first vertex to close it.
MapLayer squareLayer() {
    MapLayer layer;
    layer.name = QStringLiteral("square");
    layer.geometry = LayerGeometry::Polygon;
    MapFeature square;
    square.parts.push_back(
        {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10), QPointF(0, 0)});
    layer.setFeatures({square});
    return layer;
}

} // namespace

TEST_F(MapModelTest, LayersInOtherSystemsAreReprojectedIntoTheMapsSystemOnLoad) {
    // Both files hold the same two places, one in EPSG 4326 and one pre-projected to 3857. After
    // loading, both layers must land on the same 32615 coordinates, which are checked against
    // utm15.
    const std::vector<FixtureFeature> features = {{{QPointF(-93, 45)}, {"a"}},
                                                  {{QPointF(-92.5, 45.5)}, {"b"}}};
    const QString shp = scratchPath("wgs.shp");
    const QString gpkg = scratchPath("mercator.gpkg");
    ASSERT_TRUE(test::writeLayer(shp, "ESRI Shapefile", "wgs", FixtureGeometry::Point, 4326,
                                 {"name"}, features));
    // The same places in web Mercator, inside a GeoPackage.
    std::vector<FixtureFeature> mercator = features;
    const auto webMercator = findCoordinateSystem(QStringLiteral("3857"));
    ASSERT_TRUE(webMercator);
    for (FixtureFeature& f : mercator) {
        double x = f.points[0].x(), y = f.points[0].y();
        ASSERT_TRUE(
            ProjectionBridge::instance().transform(webMercator->definition, true, &x, &y, 1));
        f.points[0] = QPointF(x, y);
    }
    ASSERT_TRUE(
        test::writeLayer(gpkg, "GPKG", "places", FixtureGeometry::Point, 3857, {"name"}, mercator));

    MapModel model;
    model.setSystem(test::systemOf("32615"));
    LayerRead fromShp = readShapefileLayer(shp);
    LayerRead fromGpkg = readGeoPackageLayer(gpkg, "places");
    ASSERT_TRUE(fromShp.layer) << fromShp.error.toStdString();
    ASSERT_TRUE(fromGpkg.layer) << fromGpkg.error.toStdString();
    EXPECT_EQ(fromShp.layer->system.label, "EPSG:4326");
    EXPECT_EQ(fromGpkg.layer->system.label, "EPSG:3857");
    EXPECT_EQ(fromShp.layer->fields, QStringList{"name"});
    ASSERT_EQ(model.addLayer(std::move(*fromShp.layer)), 0);
    ASSERT_EQ(model.addLayer(std::move(*fromGpkg.layer)), 1);

    for (std::size_t layer = 0; layer < 2; ++layer)
        for (std::size_t i = 0; i < features.size(); ++i) {
            const QPointF expected = utm15(features[i].points[0].x(), features[i].points[0].y());
            const MapFeature& f = model.layers()[layer].features()[i];
            // A 1e-3 tolerance in this metre-based system is one millimetre.
            EXPECT_NEAR(f.parts[0][0].x(), expected.x(), 1e-3) << layer << ' ' << i;
            EXPECT_NEAR(f.parts[0][0].y(), expected.y(), 1e-3) << layer << ' ' << i;
            EXPECT_EQ(f.values, QStringList{features[i].values[0]});
        }

    // Changing the map's system converts from the kept source coordinates.
    model.setSystem(MapSystem::wgs84());
    EXPECT_NEAR(model.layers()[1].features()[0].parts[0][0].x(), -93, 1e-9);
    EXPECT_NEAR(model.layers()[1].features()[0].parts[0][0].y(), 45, 1e-9);
}

TEST_F(MapModelTest, LayerWithoutSystemIsTakenAsInTheMapsSystem) {
    const QString shp = scratchPath("bare.shp");
    ASSERT_TRUE(test::writeLayer(shp, "ESRI Shapefile", "bare", FixtureGeometry::Line, 0, {},
                                 {{{QPointF(500000, 4980000), QPointF(501000, 4981000)}, {}}}));
    MapModel model;
    model.setSystem(test::systemOf("32615"));
    LayerRead read = readShapefileLayer(shp);
    ASSERT_TRUE(read.layer) << read.error.toStdString();
    // A layer read without a coordinate system reports known() false, and addLayer leaves its
    // coordinates as written.
    EXPECT_FALSE(read.layer->system.known());
    model.addLayer(std::move(*read.layer));
    EXPECT_EQ(model.layers()[0].features()[0].parts[0][1], QPointF(501000, 4981000));
    EXPECT_EQ(model.layers()[0].geometry, LayerGeometry::Line);
}

TEST_F(MapModelTest, BadFilesGiveAnErrorNotALayer) {
    const QString junk = scratchPath("junk.shp");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(150, '\x7f'));
    file.close();
    // The same bytes are also copied to junk.shx, so the shapefile read finds both files present
    // and still must fail.
    QFile::copy(junk, scratchPath("junk.shx"));
    // These are three failures of different kinds: unreadable content, a file that does not exist,
    // and a non-GeoPackage opened as one. Each must give an error text and no layer.
    for (const LayerRead& read :
         {readShapefileLayer(junk), readShapefileLayer(scratchPath("none.shp")),
          readGeoPackageLayer(junk, "x")}) {
        EXPECT_FALSE(read.layer);
        EXPECT_FALSE(read.error.isEmpty());
    }
    QString error;
    EXPECT_TRUE(geoPackageClasses(junk, &error).empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(MapModelTest, SelectionByPointAndBoxInTheSelectedLayerAndGraphics) {
    MapModel model;
    model.addLayer(pointLayer({QPointF(0, 0), QPointF(5, 5), QPointF(20, 20)}));
    model.addLayer(squareLayer());
    const int circle = model.graphics().add(GraphicElement::circle(QPointF(100, 100), 3));
    const int line = model.graphics().add(GraphicElement::line({QPointF(50, 50), QPointF(60, 60)}));

    // The square is the selected layer: a click inside it selects it.
    EXPECT_EQ(model.selectedLayer(), 1);
    // selectAt searches the selected layer and returns the count selected, here the square, since
    // (5, 5) lies inside it.
    EXPECT_EQ(model.selectAt(QPointF(5, 5), 0.5), 1);
    EXPECT_EQ(model.layers()[1].selection(), std::set<int>{0});
    EXPECT_TRUE(model.layers()[0].selection().empty());

    // A click near a point of the point layer, then adding a graphic.
    model.setSelectedLayer(0);
    // (5.3, 4.8) is about 0.36 from (5, 5), within the 0.5 tolerance; selecting in layer 0 clears
    // layer 1's selection.
    EXPECT_EQ(model.selectAt(QPointF(5.3, 4.8), 0.5), 1);
    EXPECT_EQ(model.layers()[0].selection(), std::set<int>{1});
    EXPECT_TRUE(model.layers()[1].selection().empty());
    // The third argument adds to the current selection, so the count becomes 2; (102, 100) lies
    // inside the radius 3 circle.
    EXPECT_EQ(model.selectAt(QPointF(102, 100), 0.5, true), 2);
    EXPECT_EQ(model.graphics().selection(), std::set<int>{circle});

    // A box: points inside it, graphics wholly inside it.
    EXPECT_EQ(model.selectIn(QRectF(QPointF(-1, -1), QPointF(10, 10))), 2);
    EXPECT_EQ(model.layers()[0].selection(), (std::set<int>{0, 1}));
    EXPECT_TRUE(model.graphics().selection().empty());
    // The line from (50, 50) to (60, 60) lies wholly within this box.
    model.selectIn(QRectF(QPointF(45, 45), QPointF(65, 65)));
    EXPECT_EQ(model.graphics().selection(), std::set<int>{line});
    ASSERT_EQ(model.selectedGraphics().size(), 1u);
    EXPECT_EQ(model.selectedGraphics()[0]->kind, ElementKind::Line);

    // A box crossing the square's edge without holding a vertex selects it.
    model.setSelectedLayer(1);
    // This box crosses the square's right edge at x 10 though no vertex lies in it; the next box,
    // starting at x 11, misses the square and clears the selection.
    model.selectIn(QRectF(QPointF(8, 4), QPointF(12, 6)));
    EXPECT_EQ(model.layers()[1].selection(), std::set<int>{0});
    model.selectIn(QRectF(QPointF(11, 4), QPointF(12, 6)));
    EXPECT_TRUE(model.layers()[1].selection().empty());
}

TEST_F(MapModelTest, FullExtentCoversLayersAndGraphics) {
    MapModel model;
    model.view().setSize(QSize(200, 100));
    model.addLayer(squareLayer());
    model.graphics().add(GraphicElement::circle(QPointF(30, 5), 5));
    // The square spans (0, 0)-(10, 10) and the radius 5 circle at (30, 5) spans (25, 0)-(35, 10);
    // their union is the full extent.
    EXPECT_EQ(model.fullExtent(), QRectF(QPointF(0, 0), QPointF(35, 10)));
    model.zoomToFullExtent();
    const QRectF shown = model.view().extent();
    EXPECT_TRUE(shown.contains(QRectF(QPointF(0, 0), QPointF(35, 10))));
    // Zooming to it keeps the 200 by 100 view's 2:1 shape, so the shown extent contains the box
    // rather than equalling it.
    EXPECT_NEAR(shown.width() / shown.height(), 2.0, 1e-9);

    // A single point still gets a frame around it.
    MapModel single;
    single.addLayer(pointLayer({QPointF(7, 7)}));
    // A lone point has a zero-size extent; the zoom must still give the view a positive width.
    single.zoomToFullExtent();
    EXPECT_GT(single.view().extent().width(), 0);
    EXPECT_TRUE(single.view().extent().contains(QPointF(7, 7)));
}

TEST_F(MapModelTest, ViewTurnsCounterClockwiseAndZoomsAboutTheCursor) {
    MapView view;
    view.setSize(QSize(100, 100));
    // 100 map units over 100 pixels gives one unit a pixel, with screen y growing downward.
    view.setExtent(QRectF(0, 0, 100, 100));
    EXPECT_EQ(view.mapToScreen(QPointF(50, 50)), QPointF(50, 50));
    EXPECT_EQ(view.mapToScreen(QPointF(50, 60)), QPointF(50, 40)); // north is up
    // Rotation 90 (track up while travelling east): east points up.
    view.setRotation(90);
    // At rotation 90 a point 10 units east of the centre appears 10 pixels above it, and
    // screenToMap inverts the mapping.
    const QPointF east = view.mapToScreen(QPointF(60, 50));
    EXPECT_NEAR(east.x(), 50, 1e-9);
    EXPECT_NEAR(east.y(), 40, 1e-9);
    const QPointF back = view.screenToMap(east);
    EXPECT_NEAR(back.x(), 60, 1e-9);
    EXPECT_NEAR(back.y(), 50, 1e-9);
    // Zooming keeps the map point under the cursor in place.
    const QPointF anchor(80, 30);
    const QPointF under = view.screenToMap(anchor);
    // Zoom factor 2 halves units per pixel, from 1 to 0.5.
    view.zoom(2, anchor);
    EXPECT_NEAR(view.unitsPerPixel(), 0.5, 1e-12);
    EXPECT_NEAR(view.screenToMap(anchor).x(), under.x(), 1e-9);
    EXPECT_NEAR(view.screenToMap(anchor).y(), under.y(), 1e-9);
}

TEST_F(MapModelTest, NamedGraphicsLayersKeepTheirOwnElements) {
    MapModel model;
    // The model starts with one graphics layer, the unnamed one behind graphics().
    EXPECT_EQ(model.graphicsLayers().size(), 1u);
    EXPECT_FALSE(model.findGraphicsLayer("TREKORA_REALTIME"));
    // graphicsLayer creates the named layer on first use and returns the same object afterwards,
    // as the address check shows.
    GraphicsLayer& live = model.graphicsLayer("TREKORA_REALTIME");
    EXPECT_EQ(&live, &model.graphicsLayer("TREKORA_REALTIME"));
    const int arrow = live.add(GraphicElement::marker(QPointF(1, 2), GraphicSymbol::redArrow(30)));
    const int zone = live.add(
        GraphicElement::rectangle(QRectF(QPointF(4, 4), QPointF(0, 0)), GraphicSymbol::panZone()));
    EXPECT_NE(arrow, zone);
    // Corners given as (4, 4) then (0, 0) come back as the normalised box (0, 0, 4, 4).
    EXPECT_EQ(live.find(zone)->box(), QRectF(0, 0, 4, 4));
    EXPECT_EQ(live.find(arrow)->symbol.colour, QColor(255, 0, 0));
    EXPECT_EQ(live.find(zone)->symbol.line, LineStyle::Hash);
    // The pan zone symbol has a hashed outline and a fully transparent fill.
    EXPECT_EQ(live.find(zone)->symbol.fill.alpha(), 0);
    // Elements added to a named layer do not reach the map's own graphics.
    EXPECT_TRUE(model.graphics().empty());

    EXPECT_TRUE(live.remove(arrow));
    EXPECT_FALSE(live.remove(arrow));
    // Ids are not reused after a removal.
    EXPECT_GT(live.add(GraphicElement::marker(QPointF())), zone);

    EXPECT_FALSE(model.removeGraphicsLayer(QString())); // the map's own graphics stay
    EXPECT_TRUE(model.removeGraphicsLayer("TREKORA_REALTIME"));
    EXPECT_FALSE(model.findGraphicsLayer("TREKORA_REALTIME"));
}
