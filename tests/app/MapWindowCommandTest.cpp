// File → Map Window: the program's own map as the present map host, in the
// title and the host menus, taking the CEP plot and the live display.
#include "MainWindowFixture.h"

#include "app/MapWindowLink.h"
#include "app/frmCalculateCEP.h"
#include "app/frmMap.h"
#include "hosts/CArcMap.h"
#include "proj/CoordinateSystems.h"
#include "proj/ProjectionBridge.h"

using namespace trekora;

namespace {

class MapWindowCommandTest : public test::MainWindowTest {
protected:
    // Every test starts with projection 32615 stored, which the map window takes as its coordinate
    // system.
    void SetUp() override {
        MainWindowTest::SetUp();
        Settings::set("proj", "proj", "32615");
        start();
    }
};

} // namespace

TEST_F(MapWindowCommandTest, OpenWindowIsThePresentHostUntilClosed) {
    // Before the command there is no map window and the title names no extra host.
    EXPECT_FALSE(window->mapWindow().present());
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin ");
    window->menus().mnuMapWindow->trigger();
    ASSERT_TRUE(window->mapWindow().present());
    frmMap* map = window->mapWindow().window();
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->windowTitle(), "Map");
    EXPECT_EQ(map->model().system().label, "EPSG:32615");
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin / Map ");
    EXPECT_TRUE(window->menus().mnuArcMapLoad->menuAction()->isVisible());
    EXPECT_EQ(window->menus().mnuArcMapSave->title(), "&Map");
    // The bridge exists only while the map window is open; it is null again after closing.
    ASSERT_TRUE(window->mapBridge());

    // The live display through the bridge: an arrow in its own layer.
    realtime::LivePoint p;
    // A position in UTM metres with azimuth 90; RT_SendPoint draws it as an arrow in the real-time
    // layer.
    p.x = 478000;
    p.y = 4980000;
    p.azimuth = 90;
    EXPECT_TRUE(window->mapBridge()->RT_SendPoint(p));
    const map::GraphicsLayer* live = map->model().findGraphicsLayer(hosts::kRealTimeLayer);
    ASSERT_TRUE(live);
    ASSERT_FALSE(live->elements().empty());
    const map::GraphicElement& arrow = live->elements().front();
    EXPECT_EQ(arrow.symbol.marker, map::MarkerStyle::Arrow);
    EXPECT_EQ(arrow.points[0], QPointF(478000, 4980000));
    // Deleting the live graphics removes the whole layer, not just its elements.
    window->mapBridge()->RT_Graphics_Delete();
    EXPECT_FALSE(map->model().findGraphicsLayer(hosts::kRealTimeLayer));

    // Closing the map clears present(), drops the bridge, and restores the title and the hidden
    // host menus.
    map->close();
    EXPECT_FALSE(window->mapWindow().present());
    EXPECT_FALSE(window->mapBridge());
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin ");
    EXPECT_FALSE(window->menus().mnuArcMapLoad->menuAction()->isVisible());
}

TEST_F(MapWindowCommandTest, CepPlotDrawsMarkerAndCirclesOnTheMapWindow) {
    // Three waypoints a few metres apart; the record text is separated by semicolons, with the
    // same projected values for each.
    for (const auto& [lat, lon] :
         {std::pair{"44.97775956", "-93.26500795"}, std::pair{"44.97777000", "-93.26504944"},
          std::pair{"44.97770000", "-93.26502000"}})
        ASSERT_TRUE(table().AddRecord(QStringLiteral("WAYPOINT;w;%1;%2;4980000;478000;x")
                                          .arg(QLatin1String(lat), QLatin1String(lon))));
    window->menus().mnuCEP->trigger();
    frmCalculateCEP* cep = window->cepWindow();
    ASSERT_TRUE(cep);
    cep->optAverage->click();
    cep->cmdCalculate->click();
    // Plot stays disabled while no map host is present; only a calculation made after the window
    // opens enables it.
    EXPECT_FALSE(cep->cmdPlot->isEnabled()); // no map yet

    window->menus().mnuMapWindow->trigger();
    cep->cmdCalculate->click();
    ASSERT_TRUE(cep->cmdPlot->isEnabled());
    cep->cmdPlot->click();
    // Five elements: the centre marker first, then four circles in the order of the plotCollection
    // radii.
    const auto& elements = window->mapWindow().window()->model().graphics().elements();
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].kind, map::ElementKind::Marker);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(elements[i].kind, map::ElementKind::Circle);
        EXPECT_EQ(elements[i].points[0], elements[0].points[0]);
        // A fill alpha of 0 leaves the circles open, showing only their outlines.
        EXPECT_EQ(elements[i].symbol.fill.alpha(), 0);
        // UTM units are metres: the radius is the CEP in metres.
        EXPECT_NEAR(elements[i].radius, cep->plotCollection()->radii[i - 1], 1e-9);
    }
    // The marker sits at the mean position, projected into UTM zone 15.
    const auto utm = findCoordinateSystem("32615");
    ASSERT_TRUE(utm);
    double x = cep->plotCollection()->coordinates.lon, y = cep->plotCollection()->coordinates.lat;
    // The mean longitude and latitude are transformed in place into zone 15 coordinates, one
    // point, for comparison with the marker.
    ASSERT_TRUE(ProjectionBridge::instance().transform(utm->definition, true, &x, &y, 1));
    EXPECT_NEAR(elements[0].points[0].x(), x, 1e-6);
    EXPECT_NEAR(elements[0].points[0].y(), y, 1e-6);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

TEST_F(MapWindowCommandTest, LoadFromMapGraphicReadsTheWindowsSelectedMarkers) {
    window->menus().mnuMapWindow->trigger();
    map::MapModel& model = window->mapWindow().window()->model();
    // Two markers lie inside the selection rectangle and the third far outside it, so selectIn
    // selects only the first two.
    model.graphics().add(map::GraphicElement::marker(QPointF(478000, 4980000)));
    model.graphics().add(map::GraphicElement::marker(QPointF(478100, 4980200)));
    model.graphics().add(map::GraphicElement::marker(QPointF(900000, 100)));
    model.selectIn(QRectF(QPointF(477000, 4979000), QPointF(479000, 4981000)));

    window->menus().mnuArcMapGraphicL->trigger();
    // rows() includes the header row, hence one is subtracted to count the records.
    ASSERT_EQ(table().grid().rows() - 1, 2) << ui.messages().join('\n').toStdString();
    const int x = table().FindColumn("x_proj"), y = table().FindColumn("y_proj");
    // The marker coordinates land in the projected columns unchanged.
    EXPECT_DOUBLE_EQ(table().grid().text(1, x).toDouble(), 478000);
    EXPECT_DOUBLE_EQ(table().grid().text(2, y).toDouble(), 4980200);
    // The latitude comes back from UTM zone 15.
    EXPECT_NEAR(table().grid().text(1, table().FindColumn("lat")).toDouble(), 44.97, 0.01);
}
