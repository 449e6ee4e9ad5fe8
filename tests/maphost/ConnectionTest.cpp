/*
 * Checks how a MapConnection follows the map host it is handed and what it draws or sends through
 * its bridge. Each check(host) call reports whether the host changed since the last call, and
 * updates the title fragment and the present flag to match. The bridge object survives a re-bind,
 * so live-display state carries across it. ArcMap_SendData is checked both for drawing table rows
 * as graphics and for writing a shapefile chosen in a file dialog and adding it as a layer.
 */
#include "MapBridgeFixture.h"
#include "hosts/MapConnection.h"
#include "hosts/MapSendData.h"

namespace trekora::test {
namespace {

class ConnectionTest : public MapBridgeFixture {};

TEST_F(ConnectionTest, TheBridgeFollowsThePresentHost) {
    hosts::MapConnection connection(app, "gpslimits");
    FakeMapHost qgis;
    qgis.name = "QGIS";
    struct Step {
        hosts::MapHost* present;
        bool changed;
        const char* title;
    };
    // Each step is checked in order against the state the previous step left. Seeing the same host
    // again reports no change, while switching hosts or losing the host reports one. The first
    // step expects no change because nothing was bound before it.
    const Step steps[] = {
        {nullptr, false, ""},     {&map, true, "/ Map "},    {&map, false, "/ Map "},
        {&qgis, true, "/ QGIS "}, {&qgis, false, "/ QGIS "}, {nullptr, true, ""},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(connection.check(s.present), s.changed) << s.title;
        EXPECT_EQ(connection.titlePiece(), s.title);
        EXPECT_EQ(connection.present(), s.present != nullptr);
        if (s.present) {
            // The bridge's window handle is the host pointer itself, so this shows which host the
            // bridge currently serves.
            EXPECT_EQ(connection.bridge()->Get_WindowHandle(), s.present);
        }
    }
}

TEST_F(ConnectionTest, ReBindingKeepsTheLiveDisplay) {
    hosts::MapConnection connection(app, "gpslimits");
    connection.check(&map);
    hosts::CArcMap* bridge = connection.bridge();
    realtime::LivePoint p;
    bridge->RT_SendPoint(p);
    map.document = false; // the host lost its document: re-bind
    // The same host is checked again after losing its document, and the connection must keep the
    // very same bridge object.
    connection.check(&map);
    EXPECT_EQ(connection.bridge(), bridge);
    map.document = true;
    map.calls.clear();
    bridge->RT_SendPoint(p);
    EXPECT_TRUE(map.callsStarting("addGraphicsLayer").isEmpty());
    // With the layer and arrow kept from before the re-bind, the second position neither creates a
    // layer nor adds a graphic.
    EXPECT_TRUE(map.callsStarting("addGraphic ").isEmpty()); // the arrow moves
}

TEST_F(ConnectionTest, SendDataDrawsGraphicsOrSavesAShapefileLayer) {
    fillTable(app.table, "waypoint",
              {"WAYPOINT;A;45;-93;5000000;500000", "WAYPOINT;B;45;-93;5000100;500100"});
    // Each waypoint row becomes one graphic in the default layer, so the two rows give two
    // graphics.
    hosts::ArcMap_SendData(app.io(), app, *bridge, "graphic", "Map");
    EXPECT_EQ(map.graphicsOf(QString()).size(), 2u);
    EXPECT_EQ(app.status, "Sent Point graphic to Map");

    const QString path = scratchPath("wpts.shp");
    const hosts::FeatureClassRef ref{hosts::WorkspaceKind::ShapefileFolder,
                                     QFileInfo(path).absolutePath(), "wpts.shp"};
    // Describes the shapefile to the fake host under its key as a point class whose alias is wpts,
    // which the expected addLayer call uses.
    hosts::FeatureClassInfo& info = map.classes[FakeMapHost::key(ref)].info;
    info.ref = ref;
    info.aliasName = "wpts";
    info.shapeType = hosts::GeometryType::Point;
    ui.answerFile(path);
    hosts::ArcMap_SendData(app.io(), app, *bridge, "Shapefile", "QGIS");
    EXPECT_TRUE(QFile::exists(path));
    // The part after the name is empty because this class has no filename field to use as a
    // hot-link.
    EXPECT_EQ(map.callsStarting("addLayer"), QStringList{"addLayer wpts "});
    EXPECT_EQ(app.status, "Sent Point Shapefile to QGIS");

    // Cancelling the file dialog sends nothing.
    app.status.clear();
    // No file answer is queued for this call, which the test uses as a cancelled dialog; the
    // status stays empty.
    hosts::ArcMap_SendData(app.io(), app, *bridge, "Shapefile", "QGIS");
    EXPECT_EQ(app.status, "");
}

} // namespace
} // namespace trekora::test
