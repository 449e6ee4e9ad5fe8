/*
 * Checks how RT_SendPoint draws live positions as arrow markers in the TREKORA_REALTIME graphics
 * layer. Display mode 0 moves a single arrow. Mode 2 leaves a trail of quarter-size arrows behind
 * a full-size one. Track-up turns the map, and pan mode keeps a zone rectangle and re-centres the
 * view once the position leaves it. RT_Graphics_Delete ends a tracking session by removing the
 * layer, and a drawing error is reported only once per session. at() builds the positions and
 * arrows() picks the markers out of the live layer.
 */
#include "MapBridgeFixture.h"

namespace trekora::test {
namespace {

using hosts::GraphicKind;
using hosts::MapEnvelope;
using hosts::MapError;
using realtime::LivePoint;

class RealTimeDisplayTest : public MapBridgeFixture {
protected:
    // A live position at map coordinates (x, y): the map has no coordinate
    // system, so the projected coordinates are drawn as they are.
    static LivePoint at(double x, double y, double azimuth = 0, qint16 mode = 0, bool pan = false,
                        bool trackUp = false) {
        LivePoint p;
        p.longitude = -93;
        p.latitude = 45;
        p.x = x;
        p.y = y;
        p.azimuth = azimuth;
        p.displayMode = mode;
        p.panOn = pan;
        p.trackUp = trackUp;
        return p;
    }
    std::vector<hosts::Graphic> arrows() const {
        std::vector<hosts::Graphic> out;
        // Only markers count, so the pan-zone rectangle in the same layer is left out.
        for (const auto& g : map.graphicsOf(hosts::kRealTimeLayer))
            if (g.kind == GraphicKind::Marker)
                out.push_back(g);
        return out;
    }
};

TEST_F(RealTimeDisplayTest, FirstArrowGoesIntoItsOwnLayerAndRedrawsATenthOfTheView) {
    ASSERT_TRUE(bridge->RT_SendPoint(at(500, 500, 45)));
    // The layer is created only after finding it missing and is then made active. The WGS 84 and
    // map references are read before the arrow is added. The extent and rotation are read to size
    // the refresh, which here is a box of 100 by 100 centred on the arrow at 500, 500.
    EXPECT_EQ(map.calls, (QStringList{
                             "hasGraphicsLayer TREKORA_REALTIME",
                             "addGraphicsLayer TREKORA_REALTIME",
                             "setActiveGraphicsLayer TREKORA_REALTIME",
                             "geographicWgs84",
                             "mapSpatialReference",
                             "addGraphic TREKORA_REALTIME Marker",
                             "extent",
                             "rotation",
                             "refreshGraphics 450,450,550,550",
                         }));
    const auto drawn = arrows();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].symbol.marker, hosts::MarkerStyle::Arrow);
    EXPECT_EQ(drawn[0].symbol.colour, hosts::kRed);
    EXPECT_EQ(drawn[0].symbol.angle, 45);
    EXPECT_EQ(drawn[0].geometry.firstPoint(), (hosts::MapPoint{500, 500}));
}

TEST_F(RealTimeDisplayTest, ProjectsThePositionWhenTheMapHasACoordinateSystem) {
    map.mapReference = {hosts::SpatialReferenceKind::Projected, "NAD 1983 UTM Zone 15N", 26915,
                        "EPSG:26915", 1.0};
    map.projectPoint = [](hosts::MapPoint p) { return hosts::MapPoint{p.x * 1000, p.y * 1000}; };
    ASSERT_TRUE(bridge->RT_SendPoint(at(1, 2)));
    EXPECT_EQ(arrows().at(0).geometry.firstPoint(), (hosts::MapPoint{-93000, 45000}));
    EXPECT_TRUE(map.calls.contains("project WGS 1984 NAD 1983 UTM Zone 15N"));
}

TEST_F(RealTimeDisplayTest, SingleArrowMovesAndATrailLeavesQuarterSizeArrows) {
    for (int i = 0; i < 10; ++i)
        bridge->RT_SendPoint(at(100 + i, 100, i * 10));
    auto drawn = arrows();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].geometry.firstPoint(), (hosts::MapPoint{109, 100}));
    EXPECT_EQ(drawn[0].symbol.angle, 90);

    bridge->RT_Graphics_Delete();
    map.calls.clear();
    for (int i = 0; i < 10; ++i)
        bridge->RT_SendPoint(at(100 + i, 100, 30, 2));
    drawn = arrows();
    ASSERT_EQ(drawn.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(drawn[i].symbol.size, 4.0) << i; // 18 / 4 = 4.5, halves to even
        EXPECT_EQ(drawn[i].geometry.firstPoint(), (hosts::MapPoint{100.0 + i, 100}));
    }
    EXPECT_EQ(drawn[9].symbol.size, 18.0);
    EXPECT_EQ(drawn[9].geometry.firstPoint(), (hosts::MapPoint{109, 100}));
    // A trail step redraws twenty times the box of the last two positions.
    EXPECT_EQ(map.calls.last(), "refreshGraphics 98.5,100,118.5,100");
}

TEST_F(RealTimeDisplayTest, ChangingTheDisplayModeTakesEffectAtTheNextPosition) {
    bridge->RT_SendPoint(at(1, 1, 0, 2));
    bridge->RT_SendPoint(at(2, 2, 0, 2)); // a trail of two
    // Mode 0 now moves the full-size arrow from 2, 2 onwards; the small arrow at 1, 1 stays
    // behind.
    bridge->RT_SendPoint(at(3, 3, 0, 0)); // the last arrow moves on
    bridge->RT_SendPoint(at(4, 4, 0, 0));
    auto drawn = arrows();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].geometry.firstPoint(), (hosts::MapPoint{4, 4}));
    // Switching back to mode 2 shrinks the arrow at 4, 4 and adds a full-size one at 5, 5.
    bridge->RT_SendPoint(at(5, 5, 0, 2)); // a trail starts behind it
    drawn = arrows();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1].geometry.firstPoint(), (hosts::MapPoint{4, 4}));
    EXPECT_EQ(drawn[1].symbol.size, 4.0);
    EXPECT_EQ(drawn[2].symbol.size, 18.0);
}

TEST_F(RealTimeDisplayTest, TrackUpTurnsTheMapSoTravelPointsUp) {
    struct Case {
        double azimuth;
        double rotation;
    };
    // Rotation is 90 minus the azimuth, wrapped into 0 to 360. For example, 180 gives -90, which
    // becomes 270, and 360 gives 90. The starting rotation of 33 is overwritten in every case.
    for (const Case c : {Case{90, 0}, Case{0, 90}, Case{180, 270}, Case{270, 180}, Case{360, 90}}) {
        map.viewRotation = 33;
        bridge->RT_SendPoint(at(500, 500, c.azimuth, 0, false, true));
        EXPECT_EQ(map.viewRotation, c.rotation) << c.azimuth;
    }
    // Less than half a degree leaves the map alone and only redraws graphics.
    map.viewRotation = 90;
    map.calls.clear();
    // 90 minus 359.6 wraps to 90.4, only 0.4 away from the present 90.
    bridge->RT_SendPoint(at(500, 500, 359.6, 0, false, true));
    EXPECT_EQ(map.viewRotation, 90);
    EXPECT_TRUE(map.callsStarting("setRotation").isEmpty());
    EXPECT_TRUE(map.callsStarting("refresh ").isEmpty() && !map.calls.contains("refresh"));
    // Track up off returns to north up, with a full refresh.
    bridge->RT_SendPoint(at(500, 500, 0));
    EXPECT_EQ(map.viewRotation, 0);
    EXPECT_EQ(map.calls.mid(map.calls.size() - 2), (QStringList{"refresh", "refreshGraphics all"}));
}

TEST_F(RealTimeDisplayTest, PanZoneMovesOnlyWhenThePositionLeavesIt) {
    // The zone is inset by an eighth of the view on each side: 1000 wide gives 125 to 875.
    map.viewExtent = {0, 0, 1000, 1000};
    bridge->RT_SendPoint(at(500, 500, 0, 0, true));
    auto zone = [&] {
        for (const auto& g : map.graphicsOf(hosts::kRealTimeLayer))
            if (g.kind == GraphicKind::Rectangle)
                return std::optional<hosts::Graphic>(g);
        return std::optional<hosts::Graphic>();
    };
    ASSERT_TRUE(zone());
    EXPECT_EQ(zone()->geometry.bounds(), (MapEnvelope{125, 125, 875, 875}));
    EXPECT_EQ(zone()->symbol.outline, hosts::LineStyle::Hashed);
    EXPECT_EQ(zone()->symbol.outlineColour, hosts::kRed);
    EXPECT_EQ(zone()->symbol.outlineTransparency, 150);
    EXPECT_EQ(zone()->symbol.fillTransparency, 0);

    // Inside the zone (its edge included): no panning, no full refresh.
    for (double x : {600.0, 875.0}) {
        map.calls.clear();
        bridge->RT_SendPoint(at(x, 500, 0, 0, true));
        EXPECT_TRUE(map.callsStarting("setExtent").isEmpty()) << x;
        EXPECT_FALSE(map.calls.contains("refresh")) << x;
    }
    EXPECT_EQ(map.viewExtent, (MapEnvelope{0, 0, 1000, 1000}));

    // Outside: the view re-centres on the position and the zone follows.
    map.calls.clear();
    // The view keeps its 1000 width but centres on x 900, giving 400 to 1400. y is already at the
    // centre, and the zone moves by the same 400.
    bridge->RT_SendPoint(at(900, 500, 0, 0, true));
    EXPECT_EQ(map.viewExtent, (MapEnvelope{400, 0, 1400, 1000}));
    EXPECT_EQ(zone()->geometry.bounds(), (MapEnvelope{525, 125, 1275, 875}));
    EXPECT_EQ(map.calls.mid(map.calls.size() - 2), (QStringList{"refresh", "refreshGraphics all"}));

    // Pan off removes the rectangle; on again draws a new one.
    bridge->RT_SendPoint(at(900, 500, 0, 0, false));
    EXPECT_FALSE(zone());
    bridge->RT_SendPoint(at(900, 500, 0, 0, true));
    EXPECT_TRUE(zone());
}

TEST_F(RealTimeDisplayTest, StopRemovesTheLayerAndTheNextRunStartsAfresh) {
    bridge->RT_SendPoint(at(1, 1, 0, 2, true));
    bridge->RT_SendPoint(at(2, 2, 0, 2, true));
    bridge->RT_Graphics_Delete();
    // Deleting removes both the graphics layer and its graphics, and then the whole map is
    // refreshed.
    EXPECT_FALSE(map.graphicsLayers.contains(hosts::kRealTimeLayer));
    EXPECT_TRUE(map.graphicsOf(hosts::kRealTimeLayer).empty());
    EXPECT_EQ(map.calls.last(), "refresh");
    map.calls.clear();
    bridge->RT_SendPoint(at(3, 3, 0, 2));
    // The next session begins by looking for the layer again, and it starts with a single arrow.
    EXPECT_EQ(map.calls.first(), "hasGraphicsLayer TREKORA_REALTIME");
    EXPECT_EQ(arrows().size(), 1u);
}

TEST_F(RealTimeDisplayTest, NoDocumentDrawsNothingSilently) {
    map.document = false;
    // Without a document the call returns false, draws nothing and shows no message.
    EXPECT_FALSE(bridge->RT_SendPoint(at(1, 1)));
    EXPECT_TRUE(map.graphics.empty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(RealTimeDisplayTest, ADrawingErrorIsShownOncePerTrackingSession) {
    bridge->RT_SendPoint(at(1, 1));
    for (int i = 0; i < 3; ++i) {
        // A failure is set up on the arrow update for each of the three positions. All three
        // return false, yet only one message is shown.
        map.failOn.emplace("updateGraphic", MapError(1004, "The element does not exist"));
        EXPECT_FALSE(bridge->RT_SendPoint(at(2, 2)));
    }
    // The text repeats the error number and description and names the failing method; the same
    // text goes to the status bar.
    const QString text = "Error #: 1004 - The element does not exist in CArcMap.RT_SendPoint";
    EXPECT_EQ(ui.messages(), QStringList{text});
    EXPECT_EQ(app.status, text);
    // The next position draws normally.
    EXPECT_TRUE(bridge->RT_SendPoint(at(3, 3)));
    // A new session shows its first error again.
    bridge->RT_Graphics_Delete();
    // After RT_Graphics_Delete the first error of the new session is shown again.
    bridge->RT_SendPoint(at(1, 1));
    map.failOn.emplace("updateGraphic", MapError(1004, "The element does not exist"));
    bridge->RT_SendPoint(at(2, 2));
    EXPECT_EQ(ui.messages().size(), 2);
}

} // namespace
} // namespace trekora::test
