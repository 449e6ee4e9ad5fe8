/*
 * Draws a MapModel in two tiers. layersChanged flattens each feature layer into one vertex array
 * with part and feature index tables; renderPicture draws the visible layers from those into an
 * offscreen picture, which paint reuses until it is marked invalid or the view size no longer
 * matches. Graphics elements and the scale bar are drawn straight over the copied picture region
 * on every paint. drawParts applies the view transform itself and thins vertices that fall on the
 * same pixel, whereas drawGraphic maps whole shapes through the transform.
 */
#include "app/map/MapPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace trekora::map {

namespace {

const QColor kSelection(0, 255, 255);
const QColor kBackground(255, 255, 255);

// A round number of units not above `limit`: 1, 2 or 5 times a power of ten.
double roundDown(double limit) {
    // For 340 the power is 100; 500 is too large and 200 fits, so 200 is returned. The caller
    // passes only positive finite limits, where log10 is defined.
    const double power = std::pow(10.0, std::floor(std::log10(limit)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= limit)
            return step * power;
    return power;
}

QPolygonF arrowShape(double size) {
    // Pointing east, its tip at the position.
    const double s = size;
    return QPolygonF(
        {QPointF(0, 0), QPointF(-s, -s * 0.45), QPointF(-s * 0.7, 0), QPointF(-s, s * 0.45)});
}

} // namespace

QColor MapPainter::layerColour(int index) {
    static const QColor kPalette[] = {QColor(0, 92, 230),  QColor(0, 150, 60),
                                      QColor(168, 56, 0),  QColor(132, 0, 168),
                                      QColor(230, 152, 0), QColor(0, 132, 168)};
    // Colours repeat every six layers: layer 7 gets the same colour as layer 1.
    return kPalette[index % 6];
}

void MapPainter::layersChanged() {
    m_caches.clear();
    m_featureParts.clear();
    for (const MapLayer& layer : m_model.layers()) {
        LayerCache cache;
        cache.geometry = layer.geometry;
        std::vector<int> featureParts;
        cache.vertices.reserve(static_cast<std::size_t>(layer.vertexCount()));
        for (const MapFeature& f : layer.features()) {
            // featureParts holds each feature's first part index and partStarts each part's first
            // vertex; both get a closing entry below, so feature f spans parts [featureParts[f],
            // featureParts[f+1]) and part p spans vertices [partStarts[p], partStarts[p+1]).
            // Features of 2 parts with 3 vertices each and 1 part with 4 give partStarts 0,3,6,10
            // and featureParts 0,2,3.
            featureParts.push_back(static_cast<int>(cache.partStarts.size()));
            for (const Ring& part : f.parts) {
                cache.partStarts.push_back(static_cast<int>(cache.vertices.size()));
                cache.vertices.insert(cache.vertices.end(), part.begin(), part.end());
                cache.partBounds.push_back(boundsOf(part));
            }
        }
        featureParts.push_back(static_cast<int>(cache.partStarts.size()));
        cache.partStarts.push_back(static_cast<int>(cache.vertices.size()));
        m_caches.push_back(std::move(cache));
        m_featureParts.push_back(std::move(featureParts));
    }
    // The picture no longer matches the caches, so the next paint renders it again.
    m_pictureValid = false;
}

void MapPainter::paint(QPainter& painter, const QRect& region) {
    // A differing layer count means the caches are stale, so they are rebuilt before any index
    // into them is used.
    if (m_caches.size() != m_model.layers().size())
        layersChanged();
    if (!m_pictureValid || m_picture.size() != m_model.view().size())
        renderPicture();
    painter.drawImage(region, m_picture, region);
    painter.save();
    painter.setClipRect(region);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The 40-pixel margin lets graphics whose bounds lie just outside the region still paint
    // strokes and symbols that reach into it.
    const QRectF visible =
        m_model.view().screenRectToMap(QRectF(region).adjusted(-40, -40, 40, 40));
    for (const GraphicsLayer& g : m_model.graphicsLayers())
        for (const GraphicElement& e : g.elements()) {
            const QRectF b = e.bounds();
            // Markers are tested by their position alone, because their drawn size is in pixels
            // and not part of their map bounds.
            if (e.kind != ElementKind::Marker && !touches(visible, b))
                continue;
            if (e.kind == ElementKind::Marker && !visible.contains(b.topLeft()))
                continue;
            drawGraphic(painter, e, g.selection().count(e.id) > 0);
        }
    painter.restore();
    drawScaleBar(painter);
}

void MapPainter::renderPicture() {
    const QSize size = m_model.view().size();
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(kBackground);
    QPainter painter(&m_picture);
    const auto& layers = m_model.layers();
    // Layers are drawn in list order, so later layers cover earlier ones.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i].visible)
            continue;
        drawLayer(painter, i, layerColour(static_cast<int>(i)));
    }
    m_pictureValid = true;
}

void MapPainter::drawLayer(QPainter& painter, std::size_t index, QColor colour) {
    const LayerCache& cache = m_caches[index];
    const MapLayer& layer = m_model.layers()[index];
    const std::set<int>& selection = layer.selection();
    const int parts = static_cast<int>(cache.partBounds.size());
    QColor fill = colour;
    fill.setAlpha(60);
    // A width-0 pen is cosmetic and stays one pixel thick at every scale; lines get no fill,
    // points and polygons a translucent one.
    painter.setPen(QPen(colour, 0));
    painter.setBrush(layer.geometry == LayerGeometry::Line ? Qt::NoBrush : QBrush(fill));
    drawParts(painter, cache, layer.geometry, 0, parts);
    if (selection.empty())
        return;
    const std::vector<int>& featureParts = m_featureParts[index];
    painter.setPen(QPen(kSelection, 2));
    // Selected features are drawn again over the layer with a thick cyan pen, still using the
    // layer's brush; indices with no feature in the table are ignored.
    for (int f : selection)
        if (f >= 0 && f + 1 < static_cast<int>(featureParts.size()))
            drawParts(painter, cache, layer.geometry, featureParts[static_cast<std::size_t>(f)],
                      featureParts[static_cast<std::size_t>(f) + 1]);
}

void MapPainter::drawParts(QPainter& painter, const LayerCache& cache, LayerGeometry geometry,
                           int firstPart, int lastPart) {
    // One affine transform for every vertex, done here rather than by the
    // painter, so vertices falling on the same pixel can be dropped first.
    const QTransform t = m_model.view().toScreen();
    const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22(), dx = t.dx(),
                 dy = t.dy();
    const QRectF visible = m_model.view().screenRectToMap(
        QRectF(QPointF(0, 0), QSizeF(m_model.view().size())).adjusted(-8, -8, 8, 8));
    const double markerHalf = 3;
    for (int p = firstPart; p < lastPart; ++p) {
        const auto pi = static_cast<std::size_t>(p);
        if (!touches(visible, cache.partBounds[pi]))
            continue;
        const int begin = cache.partStarts[pi], end = cache.partStarts[pi + 1];
        if (geometry == LayerGeometry::Point) {
            for (int v = begin; v < end; ++v) {
                const QPointF& q = cache.vertices[static_cast<std::size_t>(v)];
                const QPointF s(m11 * q.x() + m21 * q.y() + dx, m12 * q.x() + m22 * q.y() + dy);
                painter.drawRect(
                    QRectF(s.x() - markerHalf, s.y() - markerHalf, 2 * markerHalf, 2 * markerHalf));
            }
            continue;
        }
        m_screen.clear();
        // The huge start values make the first vertex always kept.
        double lastX = 1e300, lastY = 1e300;
        for (int v = begin; v < end; ++v) {
            const QPointF& q = cache.vertices[static_cast<std::size_t>(v)];
            const double x = m11 * q.x() + m21 * q.y() + dx;
            const double y = m12 * q.x() + m22 * q.y() + dy;
            // A vertex within 0.7 pixel of the last kept one in both axes is dropped, except the
            // part's last vertex, so a ring's closing point and a line's end survive.
            if (std::abs(x - lastX) < 0.7 && std::abs(y - lastY) < 0.7 && v != end - 1)
                continue;
            m_screen.emplace_back(x, y);
            lastX = x;
            lastY = y;
        }
        const int n = static_cast<int>(m_screen.size());
        if (geometry == LayerGeometry::Polygon)
            painter.drawPolygon(m_screen.data(), n, Qt::OddEvenFill);
        else
            painter.drawPolyline(m_screen.data(), n);
    }
}

QRect MapPainter::screenBounds(const GraphicElement& e) const {
    const MapView& view = m_model.view();
    if (e.kind == ElementKind::Marker && !e.points.empty()) {
        const QPointF s = view.mapToScreen(e.points[0]);
        // The bounds are a square around the marker's screen position, 3 pixels wider on each side
        // than its symbol size.
        const double r = pixels(e.symbol.size) + 3;
        return QRectF(s.x() - r, s.y() - r, 2 * r, 2 * r).toAlignedRect();
    }
    const QRectF b = view.toScreen().mapRect(e.bounds());
    const double pad = pixels(e.symbol.width) + 6;
    return b.adjusted(-pad, -pad, pad, pad).toAlignedRect();
}

void MapPainter::drawGraphic(QPainter& painter, const GraphicElement& e, bool selected) const {
    if (e.points.empty())
        return;
    const MapView& view = m_model.view();
    const QTransform t = view.toScreen();
    const QColor outline = selected ? kSelection : e.symbol.colour;
    QPen pen(outline, pixels(e.symbol.width));
    if (e.symbol.line == LineStyle::Dash)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(e.symbol.fill.alpha() > 0 ? QBrush(e.symbol.fill) : Qt::NoBrush);
    switch (e.kind) {
    case ElementKind::Marker: {
        const QPointF s = t.map(e.points[0]);
        const double size = pixels(e.symbol.size);
        painter.setBrush(selected ? kSelection : e.symbol.colour);
        if (e.symbol.marker == MarkerStyle::Arrow) {
            // The angle is counter-clockwise from east on the map; the map
            // itself may be turned, and screen angles run clockwise.
            QTransform turn;
            turn.translate(s.x(), s.y());
            // Screen y grows downward, so the map's counter-clockwise angle plus the view rotation
            // is negated for the clockwise screen rotation.
            turn.rotate(-(e.symbol.angle + view.rotation()));
            painter.setPen(Qt::NoPen);
            painter.drawPolygon(turn.map(arrowShape(size)));
        } else if (e.symbol.marker == MarkerStyle::Square) {
            painter.drawRect(QRectF(s.x() - size / 2, s.y() - size / 2, size, size));
        } else if (e.symbol.marker == MarkerStyle::Cross) {
            painter.drawLine(QPointF(s.x() - size / 2, s.y()), QPointF(s.x() + size / 2, s.y()));
            painter.drawLine(QPointF(s.x(), s.y() - size / 2), QPointF(s.x(), s.y() + size / 2));
        } else if (e.symbol.marker == MarkerStyle::Diamond) {
            const double h = size / 2;
            painter.drawPolygon(QPolygonF({QPointF(s.x(), s.y() - h), QPointF(s.x() + h, s.y()),
                                           QPointF(s.x(), s.y() + h), QPointF(s.x() - h, s.y())}));
        } else {
            painter.drawEllipse(s, size / 2, size / 2);
        }
        return;
    }
    case ElementKind::Line:
        painter.drawPolyline(t.map(QPolygonF(QList<QPointF>(e.points.begin(), e.points.end()))));
        return;
    case ElementKind::Polygon:
        painter.drawPolygon(t.map(QPolygonF(QList<QPointF>(e.points.begin(), e.points.end()))));
        return;
    case ElementKind::Circle: {
        QPainterPath path;
        // The ellipse is built in map units and mapped as a path, so the radius follows the view's
        // scale and rotation.
        path.addEllipse(e.points[0], e.radius, e.radius);
        painter.drawPath(t.map(path));
        return;
    }
    case ElementKind::Rectangle: {
        // A polygon made from a rectangle is closed with five points, so the loop below visits its
        // four edges.
        const QPolygonF corners = t.map(QPolygonF(e.box()));
        painter.drawPolygon(corners);
        if (e.symbol.line != LineStyle::Hash)
            return;
        // Hatch marks across the outline, every few pixels.
        for (int i = 0; i + 1 < corners.size(); ++i) {
            const QPointF a = corners[i], b = corners[i + 1];
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            // Edges shorter than a pixel are skipped, which also avoids dividing by a zero length.
            if (len < 1)
                continue;
            const QPointF dir((b.x() - a.x()) / len, (b.y() - a.y()) / len);
            const QPointF normal(-dir.y() * 4, dir.x() * 4);
            // A tick 8 pixels long crosses the edge every 6 pixels, centred on it by the 4-pixel
            // normal.
            for (double d = 0; d <= len; d += 6) {
                const QPointF m = a + dir * d;
                painter.drawLine(m - normal, m + normal);
            }
        }
        return;
    }
    }
}

MapPainter::ScaleBar MapPainter::scaleBar() const {
    const MapView& view = m_model.view();
    double metresPerPixel = 0;
    const MapSystem& system = m_model.system();
    // A system with a metre factor converts directly; a geographic one shrinks by the cosine of
    // the view centre's latitude, clamped to 89 degrees either way so the cosine stays above zero.
    // Any other system gives no scale bar.
    if (auto metres = system.metresPerUnit())
        metresPerPixel = view.unitsPerPixel() * *metres;
    else if (system.kind() == SystemKind::Geographic)
        metresPerPixel = view.unitsPerPixel() * 111319.49 *
                         std::cos(std::clamp(view.centre().y(), -89.0, 89.0) * M_PI / 180);
    if (!(metresPerPixel > 0) || !std::isfinite(metresPerPixel))
        return {};
    // The bar aims at about 120 pixels and is rounded down to a round length: at 2.5 metres per
    // pixel, 300 rounds to 200, shown as "200 m" over 80 pixels.
    const double metres = roundDown(metresPerPixel * 120);
    const bool km = metres >= 1000;
    const QString text =
        km ? QStringLiteral("%1 km").arg(metres / 1000) : QStringLiteral("%1 m").arg(metres);
    return {text, static_cast<int>(std::lround(metres / metresPerPixel))};
}

void MapPainter::drawScaleBar(QPainter& painter) const {
    const ScaleBar bar = scaleBar();
    // A zero length from scaleBar means no usable scale, and nothing is drawn.
    if (bar.pixels <= 0)
        return;
    // The bar sits 10 pixels from the left and 12 above the bottom of the view, with end ticks
    // rising 5 pixels and the text just above.
    const int x = 10, y = m_model.view().size().height() - 12;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(x, y, x + bar.pixels, y);
    painter.drawLine(x, y - 5, x, y);
    painter.drawLine(x + bar.pixels, y - 5, x + bar.pixels, y);
    painter.drawText(QPoint(x + 2, y - 6), bar.text);
    painter.restore();
}

} // namespace trekora::map
