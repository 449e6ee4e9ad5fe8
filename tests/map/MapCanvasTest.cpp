// The Map window's canvas under the mouse: box zoom, wheel zoom about the
// cursor, rubber-band selection, the identify tool and the position line.
#include "MapFixtures.h"

#include "app/frmMap.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

using namespace trekora;

namespace {

// Each test gets a fresh Map window in system 32615. It holds one point layer with feature 0 at
// (478000, 4980000), hot-link "/a.jpg", and feature 1 at 500 m more in each axis, hot-link
// "/b.pdf", shown on a 400×400 canvas.
class MapCanvasTest : public test::TestEnvironment {
protected:
    void SetUp() override {
        test::TestEnvironment::SetUp();
        window = std::make_unique<frmMap>();
        window->model().setSystem(test::systemOf("32615"));
        map::MapLayer layer;
        layer.name = QStringLiteral("points");
        layer.fields = QStringList{"filename"};
        std::vector<map::MapFeature> features;
        for (const auto& [x, y, file] :
             {std::tuple{478000.0, 4980000.0, "/a.jpg"}, std::tuple{478500.0, 4980500.0, "/b.pdf"}})
            features.push_back({{{QPointF(x, y)}}, {QString::fromLatin1(file)}, {}});
        layer.setFeatures(std::move(features));
        window->model().addLayer(std::move(layer));
        canvas().resize(400, 400);
        // The view is given the canvas's size by hand so that screen() and the events sent below
        // agree on pixel coordinates.
        window->model().view().setSize(QSize(400, 400));
        window->model().setExtent(QRectF(477000, 4979000, 2000, 2000)); // 5 m a pixel
    }
    void TearDown() override {
        window.reset();
        test::TestEnvironment::TearDown();
    }
    map::MapCanvas& canvas() { return window->canvas(); }
    QPointF screen(double x, double y) { return window->model().view().mapToScreen({x, y}); }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        // The event's own button is always the left one; buttons carries the held state, so a
        // release passes NoButton.
        QMouseEvent e(type, at, canvas().mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas(), &e);
    }
    // Sends a press, a move to the midpoint, a move to the end and a release; with from equal to
    // to this acts as a click.
    void drag(QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    std::unique_ptr<frmMap> window;
};

} // namespace

TEST_F(MapCanvasTest, RubberBandSelectsAndIdentifyOpensTheHotlink) {
    window->mnuSelect->trigger();
    // The box spans 200 m around feature 0 only, so it alone is selected.
    drag(screen(477900, 4979900), screen(478100, 4980100));
    EXPECT_EQ(window->model().layers()[0].selection(), std::set<int>{0});
    // A click elsewhere clears; a click on a point selects it.
    drag(screen(478500, 4980500), screen(478500, 4980500));
    EXPECT_EQ(window->model().layers()[0].selection(), std::set<int>{1});

    QStringList opened;
    window->openHotlink = [&](const QString& path) { opened << path; };
    window->mnuIdentify->trigger();
    // 2 m east and 1 m north of feature 0 is under half a pixel at this scale, so identify hits it
    // and passes its hot-link to openHotlink.
    drag(screen(478002, 4980001), screen(478002, 4980001));
    EXPECT_EQ(opened, QStringList{"/a.jpg"});

    // The position line shows map units and latitude/longitude.
    mouse(QEvent::MouseMove, screen(500000, 4980000), Qt::NoButton);
    // The cursor was sent to easting 500000, well outside the shown extent; the line is still
    // expected to give longitude -93 there.
    const QString text = window->lblPosition->text();
    EXPECT_TRUE(text.startsWith("X: 500000.000  Y: 4980000.000")) << text.toStdString();
    EXPECT_TRUE(text.contains("Long: -93.000000")) << text.toStdString();
}

TEST_F(MapCanvasTest, BoxAndWheelZoom) {
    window->mnuZoomIn->trigger();
    // Box zoom on the 500 m square between the two features: the square canvas keeps the box's
    // shape, so the new extent is 500 m wide and centred on (478250, 4980250).
    drag(screen(478000, 4980000), screen(478500, 4980500));
    const QRectF shown = window->model().view().extent();
    EXPECT_NEAR(shown.center().x(), 478250, 1);
    EXPECT_NEAR(shown.center().y(), 4980250, 1);
    EXPECT_NEAR(shown.width(), 500, 1);

    const QPointF cursor(100, 300);
    const QPointF under = window->model().view().screenToMap(cursor);
    const double units = window->model().view().unitsPerPixel();
    // An angle delta of 120 is one notch up; it should divide units per pixel by 1.25 while the
    // map point under (100, 300) stays put.
    QWheelEvent wheel(cursor, canvas().mapToGlobal(cursor), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&canvas(), &wheel);
    EXPECT_NEAR(window->model().view().unitsPerPixel(), units / 1.25, 1e-9);
    EXPECT_NEAR(window->model().view().screenToMap(cursor).x(), under.x(), 1e-6);

    window->mnuFullExtent->trigger();
    EXPECT_TRUE(window->model().view().extent().contains(QPointF(478000, 4980000)));
    EXPECT_TRUE(window->model().view().extent().contains(QPointF(478500, 4980500)));
}
