// The Map window's drawing: a 100,000-vertex track layer and 1,000 waypoints
// redrawn whole (layer picture rebuilt), and one live position (the arrow
// moved, the pan zone checked, the area around the old and new arrow
// repainted over the kept picture). As the reference in the same run, the
// track drawn the plain way: one QPainterPath in map units under the
// painter's transform. No other map program is driven from here, so that
// reference stands in for the peer.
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

using namespace trekora::map;

namespace {

constexpr int kTrackVertices = 100000;
constexpr int kWaypoints = 1000;
const QSize kView(1280, 900);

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
    QApplication app(argc, argv);
    MapModel model;
    model.addLayer(trackLayer());
    model.addLayer(waypointLayer(model.layers().front().extent()));
    MapCanvas canvas(model);
    canvas.resize(kView);
    model.view().setSize(kView);
    model.zoomToFullExtent();
    QImage screen(kView, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> full;
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer t;
        t.start();
        canvas.painter().viewChanged();
        QPainter p(&screen);
        canvas.paintRegion(p, QRect(QPoint(0, 0), kView));
        p.end();
        full.push_back(t.nsecsElapsed() / 1e6);
    }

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

    // The live display: arrow and pan zone in their own graphics layer.
    GraphicsLayer& live = model.graphicsLayer(QStringLiteral("TREKORA_REALTIME"));
    const QRectF extent = model.view().extent();
    const QRectF zone(extent.center() - QPointF(extent.width(), extent.height()) * 0.375,
                      QSizeF(extent.width(), extent.height()) * 0.75);
    live.add(GraphicElement::rectangle(zone, GraphicSymbol::panZone()));
    const int arrow = live.add(GraphicElement::marker(track.front(), GraphicSymbol::redArrow(0)));
    {
        QPainter p(&screen);
        canvas.paintRegion(p, QRect(QPoint(0, 0), kView));
    }
    std::vector<double> position;
    for (int i = 1; i < 2000; ++i) {
        const QPointF at = track[static_cast<std::size_t>(i) * 40];
        QElapsedTimer t;
        t.start();
        GraphicElement* e = live.find(arrow);
        QRect dirty = canvas.painter().screenBounds(*e);
        e->points[0] = at;
        e->symbol.angle = i % 360;
        const bool inside = zone.contains(at);
        dirty = dirty.united(canvas.painter().screenBounds(*e));
        QPainter p(&screen);
        canvas.paintRegion(p, dirty);
        p.end();
        position.push_back(t.nsecsElapsed() / 1e6);
        (void)inside;
    }

    std::printf("Map window, %d-vertex track + %d waypoints, %dx%d view\n", kTrackVertices,
                kWaypoints, kView.width(), kView.height());
    std::printf("  full redraw (median of %zu):        ours %8.2f ms   (target < 50 ms)\n",
                full.size(), median(full));
    std::printf("  reference: one QPainterPath under the painter's transform: %8.2f ms\n",
                median(reference));
    std::printf("  live position (median of %zu):      ours %8.3f ms   (target < 2 ms)\n",
                position.size(), median(position));
    std::printf("  live position, slowest:            ours %8.3f ms\n",
                *std::max_element(position.begin(), position.end()));
    return 0;
}
