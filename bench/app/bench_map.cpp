// The Map window's drawing: a 100,000-vertex track layer and 1,000 waypoints
// redrawn whole (layer picture rebuilt), and one live position as the map
// bridge sends it through the Map window's host (the arrow moved, the pan
// zone checked, the area the bridge names repainted over the kept picture). As the reference in the
// same run, the track drawn the plain way: one QPainterPath in map units under the painter's
// transform. No other map program is driven from here, so that reference stands in for the peer.
#include "app/MapWindowHost.h"
#include "app/frmMap.h"
#include "app/map/MapCanvas.h"
#include "app/map/MapModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace trekora;
using namespace trekora::map;

namespace {

constexpr int kTrackVertices = 100000;
constexpr int kWaypoints = 1000;
const QSize kView(1280, 900);

// Counts the canvas's paint events.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A wandering UTM track around a town, in metres.
MapLayer trackLayer() {
    MapLayer layer;
    layer.name = QStringLiteral("track");
    layer.geometry = LayerGeometry::Line;
    MapFeature f;
    Ring ring;
    ring.reserve(kTrackVertices);
    double x = 500000, y = 5000000, heading = 0;
    for (int i = 0; i < kTrackVertices; ++i) {
        heading += std::sin(i * 0.013) * 0.2;
        x += std::cos(heading) * 3;
        y += std::sin(heading) * 3;
        ring.emplace_back(x, y);
    }
    f.parts.push_back(std::move(ring));
    layer.setFeatures({f});
    return layer;
}

MapLayer waypointLayer(const QRectF& around) {
    MapLayer layer;
    layer.name = QStringLiteral("waypoints");
    std::vector<MapFeature> features;
    for (int i = 0; i < kWaypoints; ++i) {
        MapFeature f;
        f.parts.push_back({QPointF(around.left() + around.width() * ((i * 37) % 1000) / 1000.0,
                                   around.top() + around.height() * ((i * 91) % 1000) / 1000.0)});
        features.push_back(std::move(f));
    }
    layer.setFeatures(std::move(features));
    return layer;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Paint on the next turn of the event loop rather than at the platform's
    // frame pace, so every position's repaint is inside its measurement.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    MapModel model;
    model.addLayer(trackLayer());
    model.addLayer(waypointLayer(model.layers().front().extent()));
    MapCanvas canvas(model);
    canvas.resize(kView);
    model.view().setSize(kView);
    model.zoomToFullExtent();
    QImage screen(kView, QImage::Format_ARGB32_Premultiplied);

    const auto redraws = [&] {
        std::vector<double> times;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer t;
            t.start();
            canvas.painter().viewChanged();
            QPainter p(&screen);
            canvas.paintRegion(p, QRect(QPoint(0, 0), kView));
            p.end();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        return times;
    };
    const std::vector<double> full = redraws();
    // Zoomed in eight times on the middle: far fewer vertices share a pixel.
    const MapView fullView = model.view();
    model.view().zoom(8, QPointF(kView.width() / 2.0, kView.height() / 2.0));
    const std::vector<double> zoomed = redraws();
    model.view() = fullView;

    std::vector<double> reference;
    QPainterPath path;
    const Ring& track = model.layers().front().features().front().parts.front();
    path.moveTo(track.front());
    for (const QPointF& q : track)
        path.lineTo(q);
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        screen.fill(Qt::white);
        QPainter p(&screen);
        p.setTransform(model.view().toScreen());
        p.setPen(QPen(Qt::blue, 0));
        p.drawPath(path);
        p.end();
        reference.push_back(t.nsecsElapsed() / 1e6);
    }

    // The live display as the map bridge drives it through the host: the
    // arrow moved, the zone tested, the graphics redrawn around the arrow's
    // old and new place, and the window's repaint of that area.
    frmMap window;
    window.model().addLayer(trackLayer());
    window.model().addLayer(waypointLayer(window.model().layers().front().extent()));
    window.resize(kView + QSize(200, 60));
    window.show();
    QCoreApplication::processEvents();
    window.model().zoomToFullExtent();
    window.canvas().repaint();
    MapWindowHost host(window);
    const QString layer = QStringLiteral("TREKORA_REALTIME");
    host.addGraphicsLayer(layer);
    const hosts::MapEnvelope extent = host.extent();
    hosts::Graphic zone;
    zone.kind = hosts::GraphicKind::Rectangle;
    zone.geometry = hosts::MapGeometry::envelope(extent.scaled(0.75));
    zone.symbol.outline = hosts::LineStyle::Hashed;
    zone.symbol.outlineColour = hosts::kRed;
    zone.symbol.fillTransparency = 0;
    host.addGraphic(layer, zone);
    const auto arrowAt = [](const QPointF& at, double angle) {
        hosts::Graphic g;
        g.geometry = hosts::MapGeometry::point({at.x(), at.y()});
        g.symbol.marker = hosts::MarkerStyle::Arrow;
        g.symbol.colour = hosts::kRed;
        g.symbol.angle = angle;
        return g;
    };
    const Ring& line = window.model().layers().front().features().front().parts.front();
    const hosts::GraphicId arrow = host.addGraphic(layer, arrowAt(line.front(), 0));
    window.canvas().repaint();
    QCoreApplication::processEvents();
    PaintCounter paints;
    window.canvas().installEventFilter(&paints);
    std::vector<double> position;
    QPointF last = line.front();
    for (int i = 1; i < 2000; ++i) {
        const QPointF at = line[static_cast<std::size_t>(i) * 40];
        QElapsedTimer t;
        t.start();
        host.updateGraphic(arrow, arrowAt(at, i % 360));
        const bool inside = extent.scaled(0.75).contains({at.x(), at.y()});
        host.refreshGraphics(
            hosts::MapEnvelope::around({last.x(), last.y()}, {at.x(), at.y()}).scaled(20));
        const int before = paints.count;
        for (int turn = 0; turn < 20 && paints.count == before; ++turn)
            QCoreApplication::processEvents();
        position.push_back(t.nsecsElapsed() / 1e6);
        last = at;
        (void)inside;
    }

    std::printf("Map window, %d-vertex track + %d waypoints, %dx%d view\n", kTrackVertices,
                kWaypoints, kView.width(), kView.height());
    std::printf("  full redraw (median of %zu):        ours %8.2f ms   (target < 50 ms)\n",
                full.size(), median(full));
    std::printf("  full redraw zoomed in 8x (median):   ours %8.2f ms\n", median(zoomed));
    std::printf("  reference: one QPainterPath under the painter's transform: %8.2f ms\n",
                median(reference));
    std::printf("  live position (median of %zu):      ours %8.3f ms   (target < 2 ms)\n",
                position.size(), median(position));
    std::printf("  paints for %zu positions:            %d\n", position.size(), paints.count);
    std::sort(position.begin(), position.end());
    std::printf("  live position, 99th percentile:    ours %8.3f ms\n",
                position[position.size() * 99 / 100]);
    return 0;
}
