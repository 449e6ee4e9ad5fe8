// The map bridge with QGIS as its host: the same sequences the recording
// fake defines, with their effects checked in QGIS itself.
#include "QgisFixture.h"

#include "core/Settings.h"
#include "hosts/MapError.h"
#include "io/ShapefileExport.h"
#include "support/Utm15Prj.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace trekora::test {
namespace {

using realtime::LivePoint;

using test::kUtm15Prj;

// Two track segments in UTM 15N metres: a 30 m open square and a 20 m hook.
const QStringList kTrack = {
    "TRACK;T;45;-93;5000000;500000;True",  "TRACK;T;45;-93;5000010;500000;False",
    "TRACK;T;45;-93;5000010;500010;False", "TRACK;T;45;-93;5000000;500010;False",
    "TRACK;U;45;-93;5000100;500100;True",  "TRACK;U;45;-93;5000110;500100;False",
    "TRACK;U;45;-93;5000110;500110;False"};

class QgisBridgeTest : public QgisFixture {
protected:
    // The table saved as a line shapefile in UTM 15N, as Save To → Map does.
    QString saveTrackShapefile(const QString& name) {
        fillTable(app.table, "track", kTrack);
        const QString path = scratchPath(name + ".shp");
        EXPECT_TRUE(Save_Shapefile(app.io(), "Line", true, path, false));
        QFile prj(scratchPath(name + ".prj"));
        EXPECT_TRUE(prj.open(QIODevice::WriteOnly | QIODevice::Truncate));
        prj.write(kUtm15Prj);
        return path;
    }
    static LivePoint at(double longitude, double latitude, double azimuth, bool pan = false,
                        bool trackUp = false) {
        LivePoint p;
        p.longitude = longitude;
        p.latitude = latitude;
        p.azimuth = azimuth;
        p.panOn = pan;
        p.trackUp = trackUp;
        return p;
    }
    static double fieldOf(const QJsonObject& layer, const QString& field, int feature) {
        const int index =
            static_cast<int>(layer["fields"].toArray().toVariantList().indexOf(QVariant(field)));
        return layer["features"].toArray()[feature].toArray()[index].toString().toDouble();
    }
};

TEST_F(QgisBridgeTest, TableSavedAsShapefileBecomesALayerWithMeasuresIndexAndHotlink) {
    startQgis();
    Settings::set("fields", "track_area", "1");
    const QString path = saveTrackShapefile("trail");
    bridge->Save_ToShapefile(path);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();

    const QJsonObject trail = layer("trail");
    ASSERT_FALSE(trail.isEmpty());
    EXPECT_EQ(trail["featureCount"].toInt(), 2);
    EXPECT_EQ(trail["crs"].toString(), "EPSG:32615");
    const QJsonArray fields = trail["fields"].toArray();
    for (const char* name : {"IDENT", "FILENAME", "Length_mtr", "Length_mil"})
        EXPECT_TRUE(fields.contains(QJsonValue(name)))
            << name << QJsonDocument(fields).toJson().toStdString();
    // Miles are measured in QGIS and kept to the field's three decimals;
    // metres follow from the miles.
    EXPECT_NEAR(fieldOf(trail, "Length_mil", 0), 0.019, 1e-9); // 30 m
    EXPECT_NEAR(fieldOf(trail, "Length_mil", 1), 0.012, 1e-9); // 20 m
    EXPECT_NEAR(fieldOf(trail, "Length_mtr", 0), 0.019 * 1609.344, 1e-3);
    EXPECT_TRUE(QFile::exists(scratchPath("trail.qix")));
    // The identify action opens the file the hot-link field names.
    EXPECT_TRUE(trail["actions"].toArray().contains(QJsonValue("[% \"FILENAME\" %]")));

    // Saving again redraws the layer instead of adding it twice.
    bridge->Save_ToShapefile(path);
    int count = 0;
    for (const QJsonValue& l : inspect()["layers"].toArray())
        count += l["name"].toString() == "trail";
    EXPECT_EQ(count, 1);
}

TEST_F(QgisBridgeTest, SelectedFeaturesOfTheActiveLayerLoadIntoTheTable) {
    startQgis();
    host->addLayer({QStringLiteral("trail"),
                    {hosts::WorkspaceKind::ShapefileFolder,
                     QFileInfo(saveTrackShapefile("trail")).absolutePath(), "trail.shp"},
                    QString()});
    ask("testActiveLayer", {{"name", "trail"}});
    ask("testSelectFeatures", {{"name", "trail"}, {"ids", QJsonArray{1}}});
    fillTable(app.table, "track", {});
    bridge->Load_Layer();
    ASSERT_EQ(app.table.recordCount(), 3); // the selected hook only
    const int x = app.table.FindColumn("x_proj");
    EXPECT_EQ(app.table.grid().text(1, x), "500100");
    EXPECT_EQ(app.table.grid().text(3, x), "500110");

    // Without selected annotations, Load Graphics takes the same selection.
    fillTable(app.table, "track", {});
    bridge->Load_Graphics();
    ASSERT_EQ(app.table.recordCount(), 3);
    EXPECT_EQ(app.table.grid().text(3, x), "500110");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

TEST_F(QgisBridgeTest, TableSegmentsBecomeAnnotationsAndSelectedOnesLoadBack) {
    startQgis();
    fillTable(app.table, "track", kTrack);
    bridge->Save_ToGraphics("Line");
    const QJsonArray lines = annotations(QString());
    ASSERT_EQ(lines.size(), 2);
    for (const QJsonValue& line : lines)
        EXPECT_EQ(line.toObject()["type"].toString(), "linestring");
    bridge->Save_ToGraphics("Point");
    EXPECT_EQ(annotations(QString()).size(), 2 + kTrack.size());

    // The user's selection of basic graphics comes back in its order.
    ask("testSelectGraphics", {{"ids", QJsonArray{2, 1}}});
    const std::vector<hosts::Graphic> chosen = host->selectedGraphics();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].geometry.pointCount(), 3); // the hook
    EXPECT_EQ(chosen[1].geometry.pointCount(), 4);
    EXPECT_EQ(chosen[1].geometry.firstPoint(), (hosts::MapPoint{500000, 5000000}));
}

TEST_F(QgisBridgeTest, LiveArrowRotatesPansAndTurnsTheMapTrackUp) {
    startQgis();
    ASSERT_TRUE(bridge->RT_SendPoint(at(-93, 45, 30)));
    QJsonArray arrows = annotations(hosts::kRealTimeLayer);
    ASSERT_EQ(arrows.size(), 1);
    EXPECT_EQ(arrows[0].toObject()["type"].toString(), "marker");
    // 30° counter-clockwise from east is 60° clockwise from north.
    EXPECT_DOUBLE_EQ(arrows[0].toObject()["angle"].toDouble(), 60);
    EXPECT_EQ(arrows[0].toObject()["colour"].toString(), "#ff0000");
    EXPECT_TRUE(arrows[0].toObject()["wkt"].toString().startsWith("Point (500000 4982950.4"))
        << arrows[0].toObject()["wkt"].toString().toStdString();

    // The arrow moves and turns in place.
    ASSERT_TRUE(bridge->RT_SendPoint(at(-93, 45.001, 100)));
    arrows = annotations(hosts::kRealTimeLayer);
    ASSERT_EQ(arrows.size(), 1);
    EXPECT_DOUBLE_EQ(arrows[0].toObject()["angle"].toDouble(), 350);

    // Panning: a position outside the pan zone re-centres the canvas.
    host->setExtent({499000, 4982000, 501000, 4984000});
    ASSERT_TRUE(bridge->RT_SendPoint(at(-93, 45.001, 100, true)));
    ASSERT_TRUE(bridge->RT_SendPoint(at(-92.98, 45.001, 100, true)));
    const hosts::MapPoint position =
        host->project(hosts::MapGeometry::point({-92.98, 45.001}), host->geographicWgs84(),
                      host->mapSpatialReference())
            .firstPoint();
    const QJsonArray extent = inspect()["canvas"].toObject()["extent"].toArray();
    EXPECT_NEAR((extent[0].toDouble() + extent[2].toDouble()) / 2, position.x, 1e-3);
    EXPECT_NEAR((extent[1].toDouble() + extent[3].toDouble()) / 2, position.y, 1e-3);
    bool zone = false;
    for (const QJsonValue& item : annotations(hosts::kRealTimeLayer))
        zone |= item["type"].toString() == "polygon";
    EXPECT_TRUE(zone);

    // Track up: heading east (azimuth 0) turns the map 90° counter-clockwise,
    // which QGIS holds as 270° clockwise.
    ASSERT_TRUE(bridge->RT_SendPoint(at(-92.98, 45.001, 0, true, true)));
    EXPECT_DOUBLE_EQ(inspect()["canvas"].toObject()["rotation"].toDouble(), 270);
    EXPECT_DOUBLE_EQ(host->rotation(), 90);
    ASSERT_TRUE(bridge->RT_SendPoint(at(-92.98, 45.001, 0, true, false)));
    EXPECT_DOUBLE_EQ(inspect()["canvas"].toObject()["rotation"].toDouble(), 0);

    // STOP removes the live layer.
    bridge->RT_Graphics_Delete();
    EXPECT_FALSE(inspect()["annotations"].toObject().contains(hosts::kRealTimeLayer));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

TEST_F(QgisBridgeTest, CepPlotDrawsTheReferenceAndCirclesInTheBasicGraphics) {
    startQgis();
    tools::PlotCollection plot;
    plot.coordinates = {-93, 45, 500000, 5000000};
    plot.radii = {1, 2, 3, 4};
    bridge->PlotCEP(plot, {});
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    const QJsonArray items = annotations(QString());
    ASSERT_EQ(items.size(), 5);
    int circles = 0;
    for (const QJsonValue& item : items)
        circles += item["type"].toString() == "polygon";
    EXPECT_EQ(circles, 4);
}

TEST_F(QgisBridgeTest, AMapWithoutSystemGetsTheCepMarkerOnlyAndTheMessage) {
    startQgis(QString());
    tools::PlotCollection plot;
    plot.coordinates = {-93, 45, 500000, 5000000};
    plot.radii = {1, 2};
    bridge->PlotCEP(plot, {});
    ASSERT_EQ(annotations(QString()).size(), 1);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains("Cannot plot CEP without a projected Data Frame"));
}

TEST_F(QgisBridgeTest, GeoPackageSaveGoesThroughTheCatalogueChoice) {
    startQgis();
    // A GeoPackage table of tracks made in QGIS from the shapefile.
    const QString gpkg = scratchPath("field.gpkg");
    ask("testCopyToGeoPackage",
        {{"source", saveTrackShapefile("seed")}, {"path", gpkg}, {"name", "tracks"}});
    ask("testChooseAnswer", {{"answer", QJsonObject{{"path", gpkg}, {"name", "tracks"}}}});
    fillTable(app.table, "track", kTrack);
    bridge->Save_ToGeodatabase();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(app.status, "Saved 2 shapes successfully to tracks");
    const QJsonObject tracks = layer("tracks");
    ASSERT_FALSE(tracks.isEmpty());
    EXPECT_EQ(tracks["featureCount"].toInt(), 4); // two copied, two saved
}

} // namespace
} // namespace trekora::test
