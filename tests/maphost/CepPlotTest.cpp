/*
 * Checks that plotting a CEP through the bridge draws the reference position as a marker and adds
 * one circle per radius when the map is projected. When the map is not projected, only the marker
 * is drawn and an error message is shown. The fixture's plot() supplies one reference position and
 * four radii. Each test reads back what the fake map host recorded in its default graphics layer.
 */
#include "MapBridgeFixture.h"

namespace trekora::test {
namespace {

class CepPlotTest : public MapBridgeFixture {
protected:
    tools::PlotCollection plot() const {
        tools::PlotCollection p;
        // Longitude and latitude come first, then the projected pair; without a projection the
        // marker is drawn at this last pair, 500000, 5000000.
        p.coordinates = {-93, 45, 500000, 5000000};
        p.radii = {1, 2, 3, 4};
        return p;
    }
};

TEST_F(CepPlotTest, CirclesAroundTheReferenceInMapUnits) {
    // The reference's last value, 0.5, divides every radius, so radius 3 becomes a circle of 6 map
    // units.
    map.mapReference = {hosts::SpatialReferenceKind::Projected, "UTM 15N feet", 2027, "EPSG:2027",
                        0.5};
    // Every projection lands on 10, 20, so the marker's position shows that the projected point is
    // used rather than the stored pair.
    map.projectPoint = [](hosts::MapPoint) { return hosts::MapPoint{10, 20}; };
    bridge->PlotCEP(plot(), {});
    const auto drawn = map.graphicsOf(QString());
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].kind, hosts::GraphicKind::Marker);
    EXPECT_EQ(drawn[0].geometry.firstPoint(), (hosts::MapPoint{10, 20}));
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(drawn[std::size_t(i)].kind, hosts::GraphicKind::Circle);
        EXPECT_EQ(drawn[std::size_t(i)].radius, i / 0.5);
        EXPECT_EQ(drawn[std::size_t(i)].symbol.fillTransparency, 0);
    }
    EXPECT_EQ(map.calls.last(), "refreshGraphics all");
}

TEST_F(CepPlotTest, AMapWithoutProjectionGetsTheMarkerOnly) {
    // The fixture's map has no projected reference here, so no circles follow the marker.
    bridge->PlotCEP(plot(), {});
    const auto drawn = map.graphicsOf(QString());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].geometry.firstPoint(), (hosts::MapPoint{500000, 5000000}));
    EXPECT_EQ(ui.messages(),
              QStringList{
                  "Error # -2147220991 : Cannot plot CEP without a projected Data Frame.\r\nPlease "
                  "set the Dataframe projection properties and try again."});
}

} // namespace
} // namespace trekora::test
