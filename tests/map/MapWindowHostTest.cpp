// The Map window as the map host: graphics and named graphics layers drawn
// on its canvas, the live arrow, the view, layers with their hot-link, and
// feature classes written through GDAL.
#include "MapFixtures.h"

#include "app/MapWindowHost.h"
#include "app/frmMap.h"
#include "core/Settings.h"
#include "hosts/MapError.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <cmath>
#include <gdal.h>
#include <ogr_api.h>

using namespace trekora;
using hosts::MapError;
using test::FixtureFeature;
using test::FixtureGeometry;

namespace {

// Each test has a Map window in system 32615 whose 400×300 canvas shows map (0, 0)-(400, 300), one
// unit a pixel, plus a MapWindowHost built over that window.
class MapWindowHostTest : public test::TestEnvironment {
protected:
    void SetUp() override {
        test::TestEnvironment::SetUp();
        window = std::make_unique<frmMap>();
        window->model().setSystem(test::systemOf("32615"));
        window->canvas().resize(400, 300);
        window->model().view().setSize(QSize(400, 300));
        window->model().setExtent(QRectF(0, 0, 400, 300));
        host = std::make_unique<MapWindowHost>(*window);
    }
    void TearDown() override {
        // The host is released before the window it was built on, the reverse of creation.
        host.reset();
        window.reset();
        test::TestEnvironment::TearDown();
    }

    // Paints the canvas into an offscreen image of the view's size, so drawing is tested without
    // showing the window.
    QImage render() {
        QImage image(window->model().view().size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        window->canvas().paintRegion(painter, image.rect());
        return image;
    }
    // Returns true when any pixel in the 13×13 square centred on the map point's screen position
    // is pure red. Pixels off the image are skipped, so a point near an edge checks fewer.
    bool redNear(const QImage& image, QPointF mapPoint) {
        const QPoint s = window->model().view().mapToScreen(mapPoint).toPoint();
        for (int dx = -6; dx <= 6; ++dx)
            for (int dy = -6; dy <= 6; ++dy) {
                const QPoint p = s + QPoint(dx, dy);
                if (image.rect().contains(p) && QColor(image.pixel(p)) == QColor(255, 0, 0))
                    return true;
            }
        return false;
    }

    std::unique_ptr<frmMap> window;
    std::unique_ptr<MapWindowHost> host;
};

// Builds a red arrow marker at (x, y) turned by angle; its size is left unset so the host supplies
// its default.
hosts::Graphic arrowAt(double x, double y, double angle) {
    hosts::Graphic g;
    g.kind = hosts::GraphicKind::Marker;
    g.geometry = hosts::MapGeometry::point({x, y});
    g.symbol.marker = hosts::MarkerStyle::Arrow;
    g.symbol.colour = hosts::kRed;
    g.symbol.angle = angle;
    return g;
}

// Runs call and returns the number of the MapError it throws, or 0 when it returns normally; other
// exceptions pass through.
int errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const MapError& e) {
        return e.number();
    }
    return 0;
}

// Counts features with GDAL directly, not through the host. It returns -1 when the file or layer
// cannot be opened, and an empty layer name takes the first layer. TRUE makes GDAL count even when
// the driver cannot do so cheaply.
qint64 featureCount(const QString& path, const QString& layer) {
    GDALDatasetH ds =
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!ds)
        return -1;
    OGRLayerH l = layer.isEmpty() ? GDALDatasetGetLayer(ds, 0)
                                  : GDALDatasetGetLayerByName(ds, layer.toUtf8().constData());
    const qint64 n = l ? OGR_L_GetFeatureCount(l, TRUE) : -1;
    GDALClose(ds);
    return n;
}

} // namespace

TEST_F(MapWindowHostTest, LiveArrowInItsOwnGraphicsLayerIsDrawnAndMoved) {
    const QString live = QStringLiteral("TREKORA_REALTIME");
    // A graphics layer must exist before graphics go into it; addGraphic on an unknown name throws
    // kNotFound.
    EXPECT_EQ(errorOf([&] { host->addGraphic(live, arrowAt(100, 100, 0)); }),
              hosts::map_errors::kNotFound);
    EXPECT_FALSE(host->hasGraphicsLayer(live));
    host->addGraphicsLayer(live);
    host->setActiveGraphicsLayer(live);
    EXPECT_TRUE(host->hasGraphicsLayer(live));

    const hosts::GraphicId arrow = host->addGraphic(live, arrowAt(100, 100, 45));
    // The size left unset comes back as the window's default.
    const hosts::Graphic stored = host->graphic(arrow);
    EXPECT_EQ(stored.symbol.size, MapWindowHost::kDefaultMarkerSize);
    EXPECT_EQ(stored.symbol.angle, 45);
    EXPECT_EQ(stored.symbol.colour, hosts::kRed);

    hosts::Graphic zone;
    zone.kind = hosts::GraphicKind::Rectangle;
    zone.geometry = hosts::MapGeometry::envelope({50, 40, 350, 260});
    zone.symbol.outline = hosts::LineStyle::Hashed;
    zone.symbol.outlineColour = hosts::kRed;
    // The outline transparency is 150 and the fill transparency 0; the fill comes out with alpha 0
    // below, so nothing fills the zone.
    zone.symbol.outlineTransparency = 150;
    zone.symbol.fillTransparency = 0;
    host->addGraphic(live, zone);
    const auto& elements = window->model().findGraphicsLayer(live)->elements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[1].box(), QRectF(QPointF(50, 40), QPointF(350, 260)));
    EXPECT_EQ(elements[1].symbol.fill.alpha(), 0);
    EXPECT_EQ(elements[1].symbol.line, map::LineStyle::Hash);

    QImage image = render();
    EXPECT_TRUE(redNear(image, QPointF(100, 100)));
    // (200, 150) is the zone's centre, 150 pixels from its left and right edges and 110 from the
    // top and bottom. That is far beyond the 6-pixel search, and the fill is transparent, so no
    // red is there.
    EXPECT_FALSE(redNear(image, QPointF(200, 150)));

    // Trail step: the old arrow shrinks, a new one is added; then it moves.
    hosts::Graphic smaller = stored;
    smaller.symbol.size = 2;
    host->updateGraphic(arrow, smaller);
    const hosts::GraphicId second = host->addGraphic(live, arrowAt(200, 150, 90));
    // This partially refreshes the box between the two arrows; afterwards only the stored size is
    // checked.
    host->refreshGraphics(hosts::MapEnvelope{100, 100, 200, 150});
    EXPECT_EQ(host->graphic(arrow).symbol.size, 2);
    host->updateGraphic(second, arrowAt(300, 150, 180));
    image = render();
    EXPECT_TRUE(redNear(image, QPointF(300, 150)));
    // After the move no red remains near (200, 150), where the second arrow was first drawn.
    EXPECT_FALSE(redNear(image, QPointF(200, 150)));

    host->deleteGraphicsLayer(live);
    EXPECT_FALSE(host->hasGraphicsLayer(live));
    // Deleting the layer takes its graphics with it: the second arrow's id is no longer found and
    // nothing red is drawn where it was.
    EXPECT_EQ(errorOf([&] { host->graphic(second); }), hosts::map_errors::kNotFound);
    EXPECT_FALSE(redNear(render(), QPointF(300, 150)));
}

TEST_F(MapWindowHostTest, SelectedBasicGraphicsAndTheView) {
    hosts::Graphic line;
    line.kind = hosts::GraphicKind::Line;
    line.geometry = hosts::MapGeometry::polyline({{10, 10}, {20, 20}, {30, 10}});
    hosts::Graphic point;
    point.geometry = hosts::MapGeometry::point({200, 200});
    host->addGraphics(hosts::kBasicGraphics, {line, point});
    // The box holds the whole line, x 10 to 30 and y 10 to 20, but not the point at (200, 200).
    window->model().selectIn(QRectF(QPointF(0, 0), QPointF(50, 50)));
    const std::vector<hosts::Graphic> selected = host->selectedGraphics();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].geometry, line.geometry);

    // A 400×300 envelope on a 400×300 canvas: its centre (1200, 2150) and width 400 come back
    // unchanged.
    host->setExtent({1000, 2000, 1400, 2300});
    const hosts::MapEnvelope e = host->extent();
    EXPECT_NEAR(e.centre().x, 1200, 1e-6);
    EXPECT_NEAR(e.centre().y, 2150, 1e-6);
    EXPECT_NEAR(e.width(), 400, 1e-6);
    host->setRotation(270);
    EXPECT_EQ(host->rotation(), 270);
    EXPECT_EQ(host->mapSpatialReference().factoryCode, 32615);
    EXPECT_EQ(host->mapSpatialReference().metresPerUnit, 1.0);
    EXPECT_EQ(host->geographicWgs84().kind, hosts::SpatialReferenceKind::Geographic);
    const hosts::MapGeometry projected = host->project(
        hosts::MapGeometry::point({-93, 45}), host->geographicWgs84(), host->mapSpatialReference());
    // Longitude -93 at latitude 45 projects to easting 500000 in this system.
    EXPECT_NEAR(projected.firstPoint().x, 500000, 1e-3);
}

TEST_F(MapWindowHostTest, LayerWithHotlinkIsListedReadAndIdentified) {
    const QString shp = scratchPath("photos.shp");
    // P2 has an empty filename, so identifying it below opens nothing.
    ASSERT_TRUE(test::writeLayer(
        shp, "ESRI Shapefile", "photos", FixtureGeometry::Point, 32615, {"ident", "filename"},
        {{{QPointF(100, 100)}, {"P1", "/photos/one.jpg"}}, {{QPointF(300, 200)}, {"P2", ""}}}));
    // The layer is named Photos; its feature class is photos.shp in the scratch folder, and
    // filename is its hot-link field.
    host->addLayer({QStringLiteral("Photos"),
                    {hosts::WorkspaceKind::ShapefileFolder, scratchPath(""), "photos.shp"},
                    QStringLiteral("filename")});
    const std::vector<hosts::LayerInfo> layers = host->layers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].name, "Photos");
    EXPECT_EQ(layers[0].hotlinkField, "filename");
    ASSERT_TRUE(host->selectedLayer());
    EXPECT_EQ(host->selectedLayer()->name, "Photos");

    const std::vector<hosts::Feature> all = host->features(layers[0], false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].shape.firstPoint(), (hosts::MapPoint{300, 200}));
    // Values in the feature class's field order.
    const hosts::FeatureClassInfo info = host->openFeatureClass(layers[0].featureClass);
    ASSERT_EQ(all[0].values.size(), info.fields.size());
    // findField's index addresses values directly because values follow the class's field order.
    EXPECT_EQ(all[0].values[static_cast<std::size_t>(info.findField("ident"))].toString(), "P1");
    EXPECT_EQ(host->selectionCount(layers[0]), 0);
    // (301, 199) is about 1.4 units from P2 at (300, 200), within the tolerance of 3, so one
    // feature is selected and features(..., true) returns only that one.
    window->model().selectAt(QPointF(301, 199), 3);
    EXPECT_EQ(host->selectionCount(layers[0]), 1);
    ASSERT_EQ(host->features(layers[0], true).size(), 1u);

    QStringList opened;
    window->openHotlink = [&](const QString& path) { opened << path; };
    // One unit off P1 still hits it; its path goes to the openHotlink callback instead of opening
    // the file.
    window->identifyAt(QPointF(101, 100));
    window->identifyAt(QPointF(300, 200)); // empty hot-link: nothing opens
    window->identifyAt(QPointF(200, 150)); // no feature there
    EXPECT_EQ(opened, QStringList{"/photos/one.jpg"});
    EXPECT_EQ(errorOf([&] {
                  hosts::LayerInfo missing;
                  missing.name = QStringLiteral("nope");
                  // A layer name the host does not hold gives kNotFound.
                  host->selectionCount(missing);
              }),
              hosts::map_errors::kNotFound);
}

TEST_F(MapWindowHostTest, ShapefileFeaturesAppendedAndIndexedReadByGdal) {
    // The ogrinfo program path used below comes from this macro.
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    const QString shp = scratchPath("track.shp");
    // This writes an empty line shapefile; its features come later through the host.
    ASSERT_TRUE(test::writeLayer(shp, "ESRI Shapefile", "track", FixtureGeometry::Line, 32615,
                                 {"ident"}, {}));
    const hosts::FeatureClassRef ref{hosts::WorkspaceKind::ShapefileFolder, scratchPath(""),
                                     "track.shp"};
    hosts::FeatureClassInfo info = host->openFeatureClass(ref);
    EXPECT_EQ(info.shapeType, hosts::GeometryType::Polyline);
    const int ident = info.findField("ident");
    EXPECT_GE(ident, 0);
    EXPECT_EQ(info.spatialReference.factoryCode, 32615);
    host->addField(ref, {QStringLiteral("Length_mtr"), hosts::FieldType::Double, 0, 18, 5});
    // The first feature sets ident to T1 by its field index and the second sets no values; the
    // return counts the features written.
    EXPECT_EQ(host->insertFeatures(
                  ref, {{hosts::MapGeometry::polyline({{0, 0}, {300, 400}}), {{ident, "T1"}}},
                        {hosts::MapGeometry::polyline({{0, 0}, {0, 10}}), {}}}),
              2);
    hosts::FieldCalculation length;
    length.targetField = QStringLiteral("Length_mtr");
    length.base = hosts::CalculationBase::Length;
    // By 3-4-5, (0, 0)-(300, 400) is 500 long and (0, 0)-(0, 10) is 10 long, as the ogrinfo output
    // must show.
    host->calculateField(ref, length);
    host->rebuildSpatialIndex(ref, QStringLiteral("Shape"));
    EXPECT_TRUE(QFile::exists(scratchPath("track.qix")));

    QProcess process;
    // ogrinfo opens the file read-only, lists all layers and runs quietly, printing one field line
    // per feature to match below.
    process.start(ogrinfo, {"-ro", "-al", "-q", shp});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(out.contains("ident (String) = T1")) << out.toStdString();
    EXPECT_TRUE(out.contains("Length_mtr (Real) = 500")) << out.toStdString();
    EXPECT_TRUE(out.contains("Length_mtr (Real) = 10")) << out.toStdString();
    EXPECT_EQ(featureCount(shp, {}), 2);
}

TEST_F(MapWindowHostTest, GeoPackageInsertIsAllOrNothingAndMeasuresOnTheEllipsoid) {
    const QString gpkg = scratchPath("data.gpkg");
    // ident! makes ident NOT NULL; the three given vertices are closed into a triangle that is
    // half of the square inserted below.
    ASSERT_TRUE(test::writeLayer(
        gpkg, "GPKG", "fields", FixtureGeometry::Polygon, 4326, {"ident!"},
        {{{QPointF(-93, 45), QPointF(-92.99, 45), QPointF(-92.99, 45.01)}, {"F1"}}}));
    const hosts::FeatureClassRef ref{hosts::WorkspaceKind::GeoPackage, gpkg, "fields"};
    const int ident = host->openFeatureClass(ref).findField("ident");
    ASSERT_GE(ident, 0);
    const hosts::MapGeometry square =
        hosts::MapGeometry::polygon({{-93, 45}, {-92.99, 45}, {-92.99, 45.01}, {-93, 45.01}});
    // The second feature lacks the required ident: nothing is written.
    EXPECT_EQ(errorOf([&] {
                  // The second feature has no ident, so the GeoPackage refuses it; the call throws
                  // kWrite and the first feature is not kept either, leaving the count at 1.
                  host->insertFeatures(ref, {{square, {{ident, "F2"}}}, {square, {}}});
              }),
              hosts::map_errors::kWrite);
    EXPECT_EQ(featureCount(gpkg, "fields"), 1);
    EXPECT_EQ(host->insertFeatures(ref, {{square, {{ident, "F2"}}}}), 1);
    EXPECT_EQ(featureCount(gpkg, "fields"), 2);

    host->addField(ref, {QStringLiteral("Area_mtr"), hosts::FieldType::Double, 0, 18, 5});
    // Only the target field is set; the calculation base keeps its default, which the checks below
    // expect to give areas.
    hosts::FieldCalculation area;
    area.targetField = QStringLiteral("Area_mtr");
    host->calculateField(ref, area);
    host->rebuildSpatialIndex(ref, QStringLiteral("geom"));
    // Read the areas back: geographic data is measured in square metres.
    GDALDatasetH ds =
        GDALOpenEx(gpkg.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_TRUE(ds);
    OGRLayerH layer = GDALDatasetGetLayerByName(ds, "fields");
    std::vector<double> areas;
    // Features come back in insertion order: F1's triangle first, then F2's square.
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        areas.push_back(OGR_F_GetFieldAsDouble(f, OGR_F_GetFieldIndex(f, "Area_mtr")));
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    ASSERT_EQ(areas.size(), 2u);
    // 0.01° of longitude × 0.01° of latitude at 45° N is about 788 m × 1111 m.
    EXPECT_NEAR(areas[1], 875500, 2000);
    // The triangle must measure half the square, to within 1000 m².
    EXPECT_NEAR(areas[0], areas[1] / 2, 1000);
}

TEST_F(MapWindowHostTest, ViewIsKeptInTheSettingsForTheSameSystem) {
    window->model().setExtent(QRectF(1000, 2000, 800, 600));
    window->model().setRotation(30);
    // saveView writes the view to the settings; a new window in the same system must restore the
    // same centre, units per pixel and rotation exactly.
    window->saveView();
    const QPointF centre = window->model().view().centre();
    const double units = window->model().view().unitsPerPixel();

    frmMap again;
    again.model().setSystem(test::systemOf("32615"));
    ASSERT_TRUE(again.restoreView());
    EXPECT_EQ(again.model().view().centre(), centre);
    EXPECT_EQ(again.model().view().unitsPerPixel(), units);
    EXPECT_EQ(again.model().view().rotation(), 30);

    // A negative scale in the settings makes restoreView return false; the WGS 84 window after it
    // is checked against these same settings.
    Settings::set("map", "scale", "-4");
    frmMap broken;
    broken.model().setSystem(test::systemOf("32615"));
    EXPECT_FALSE(broken.restoreView());
    frmMap other;
    other.model().setSystem(map::MapSystem::wgs84());
    EXPECT_FALSE(other.restoreView());
}

namespace {

// Collects the areas the canvas repaints.
class PaintSpy : public QObject {
public:
    // Holds the union of every painted region while the filter is installed; it is cleared by
    // assigning an empty region.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint event reach the canvas.
        return false;
    }
};

} // namespace

TEST_F(MapWindowHostTest, MovingArrowRepaintsOnlyAroundIt) {
    window->resize(700, 500);
    // Showing the window and processing events makes later updates arrive as real paint events.
    window->show();
    QCoreApplication::processEvents();
    window->model().setExtent(QRectF(0, 0, 400, 300));
    host->addGraphicsLayer(QStringLiteral("live"));
    const hosts::GraphicId arrow = host->addGraphic(QStringLiteral("live"), arrowAt(100, 100, 0));
    host->refresh();
    QCoreApplication::processEvents();

    PaintSpy spy;
    window->canvas().installEventFilter(&spy);
    // The arrow moves 10 units east and turns, then only graphics are refreshed. The repaint must
    // cover the old and new positions yet stay under 100 pixels each way.
    host->updateGraphic(arrow, arrowAt(110, 100, 30));
    host->refreshGraphics(std::nullopt);
    QCoreApplication::processEvents();
    const QRect box = spy.painted.boundingRect();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_LT(box.width(), 100);
    EXPECT_LT(box.height(), 100);
    EXPECT_TRUE(box.contains(window->model().view().mapToScreen(QPointF(110, 100)).toPoint()));
    EXPECT_TRUE(box.contains(window->model().view().mapToScreen(QPointF(100, 100)).toPoint()));

    // A changed view repaints everything.
    spy.painted = QRegion();
    // A new rotation changes the whole view, so the painted region's bounding box is the entire
    // canvas.
    host->setRotation(90);
    host->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.painted.boundingRect(), window->canvas().rect());
    window->canvas().removeEventFilter(&spy);
}

TEST_F(MapWindowHostTest, FullRefreshShowsRecordsWrittenIntoALoadedLayer) {
    const QString shp = scratchPath("log.shp");
    ASSERT_TRUE(test::writeLayer(shp, "ESRI Shapefile", "log", FixtureGeometry::Point, 32615,
                                 {"ident"}, {{{QPointF(100, 100)}, {"1"}}}));
    const hosts::FeatureClassRef ref{hosts::WorkspaceKind::ShapefileFolder, scratchPath(""),
                                     "log.shp"};
    host->addLayer({QStringLiteral("log"), ref, QString()});
    ASSERT_EQ(window->model().layers()[0].features().size(), 1u);
    // This writes a point straight into the file behind the loaded layer.
    host->insertFeatures(ref, {{hosts::MapGeometry::point({200, 150}), {}}});
    host->refreshGraphics(std::nullopt); // graphics only: the layer stays as read
    EXPECT_EQ(window->model().layers()[0].features().size(), 1u);
    // A full refresh reads the layer again: the new point appears second, and the layer keeps its
    // name.
    host->refresh();
    ASSERT_EQ(window->model().layers()[0].features().size(), 2u);
    EXPECT_EQ(window->model().layers()[0].features()[1].parts[0][0], QPointF(200, 150));
    EXPECT_EQ(window->model().layers()[0].name, "log");
}
