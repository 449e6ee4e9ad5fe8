/*
 * Draws the map through a MapPainter and turns mouse input into changes of the model's view and
 * selection. A press records where the left button went down. Moves then pan the view or stretch a
 * rubber band, depending on the tool, and the release decides between a click and a box and acts
 * on it. Model changes tell the painter which cached drawing is stale and repaint the whole
 * widget. Graphic edits instead collect the screen areas they touched in m_pendingGraphics until
 * refreshGraphics repaints them.
 */
#include "app/map/MapCanvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace trekora::map {

namespace {
constexpr double kWheelStep = 1.25; // zoom factor per wheel notch
constexpr int kClickSlack = 4;      // pixels a click may move before it is a drag
} // namespace

MapCanvas::MapCanvas(MapModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_painter(model) {
    setObjectName(QStringLiteral("mapCanvas"));
    // Tracking lets moves with no button down report the cursor's map position.
    setMouseTracking(true);
    // With this attribute Qt does not erase the widget before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    setFocusPolicy(Qt::StrongFocus);
}

void MapCanvas::setTool(MapTool tool) {
    m_tool = tool;
    setCursor(tool == MapTool::Pan ? Qt::OpenHandCursor : Qt::CrossCursor);
}

void MapCanvas::paintRegion(QPainter& painter, const QRect& region) {
    m_painter.paint(painter, region);
    // The dashed rubber band is drawn over the map; a null band means no drag is in progress.
    if (!m_rubberBand.isNull()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_rubberBand.normalized());
    }
}

void MapCanvas::modelChanged(MapChange change) {
    switch (change) {
    // Layer changes invalidate the painter's layers, and view and selection changes only its view;
    // graphics need neither. In every case the view is marked dirty and the whole widget is
    // repainted.
    case MapChange::Layers:
        m_painter.layersChanged();
        break;
    case MapChange::View:
    case MapChange::Selection:
        m_painter.viewChanged();
        break;
    case MapChange::Graphics:
        break;
    }
    m_viewDirty = true;
    update();
}

void MapCanvas::noteGraphic(const GraphicElement& element) {
    // Clipped to the widget, so off-screen graphics add nothing; calling this before and after a
    // change covers both the old place and the new one.
    m_pendingGraphics += m_painter.screenBounds(element).intersected(rect());
}

void MapCanvas::refreshGraphics(const std::optional<QRectF>& area) {
    // Pending areas are always redrawn and then forgotten. With no area and an unchanged view they
    // are all that is redrawn; a dirty view widens the redraw to the whole widget.
    QRegion dirty = m_pendingGraphics;
    m_pendingGraphics = QRegion();
    if (area) {
        const QRect pixels = m_model.view().toScreen().mapRect(area->normalized()).toAlignedRect();
        // Padded by two pixels and clipped to the widget, as the rubber band's updates are.
        dirty += pixels.adjusted(-2, -2, 2, 2).intersected(rect());
    } else if (m_viewDirty) {
        dirty = rect();
    }
    if (!dirty.isEmpty())
        update(dirty);
}

double MapCanvas::tolerance() const {
    // Five pixels in map units: at 10 map units per pixel the tolerance is 50.
    return m_model.view().unitsPerPixel() * 5;
}

void MapCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& r : event->region())
        paintRegion(painter, r);
    // Only a paint whose region spans the whole widget clears the dirty flag, so partial paints
    // leave it set for refreshGraphics.
    if (event->region().boundingRect() == rect())
        m_viewDirty = false;
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    // The view learns the new size, then the painter marks its view-dependent drawing stale.
    m_model.view().setSize(size());
    m_painter.viewChanged();
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    // Wheels report 120 per notch: one notch up zooms by 1.25 and two notches down by 1.25^-2 =
    // 0.64, about the cursor; finer wheels give fractional notches.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    m_model.view().zoom(std::pow(kWheelStep, notches), event->position());
    m_model.viewChanged();
    emit viewMoved();
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a gesture; otherwise m_pressAt stays empty, so moves and
    // releases ignore the mouse.
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->pos();
    m_lastAt = event->pos();
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    emit cursorMoved(m_model.view().screenToMap(event->position()));
    if (!m_pressAt)
        return;
    if (m_tool == MapTool::Pan) {
        // Pans by the movement since the last event, not since the press, so the map follows the
        // cursor step by step.
        m_model.view().pan(event->pos() - m_lastAt);
        m_lastAt = event->pos();
        m_model.viewChanged();
        return;
    }
    // The identify tool draws no rubber band.
    if (m_tool == MapTool::Identify)
        return;
    const QRect old = m_rubberBand.normalized();
    m_rubberBand = QRect(*m_pressAt, event->pos());
    // The old and the new band are both repainted, padded by two pixels so the old dashed line is
    // erased fully.
    update(old.united(m_rubberBand.normalized()).adjusted(-2, -2, 2, 2));
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    const QPoint start = *m_pressAt;
    m_pressAt.reset();
    // Corner to corner in pixel coordinates, not QRect's inclusive pixels.
    const QRectF band = QRectF(QPointF(start), event->position()).normalized();
    const bool adding = event->modifiers() & Qt::ShiftModifier;
    const QRect old = m_rubberBand.normalized();
    m_rubberBand = QRect();
    update(old.adjusted(-2, -2, 2, 2));
    // It is a click when the band is at most 4 pixels each way: a press at (10,10) released at
    // (13,12) gives 3 × 2, a click.
    const bool click = band.width() <= kClickSlack && band.height() <= kClickSlack;
    const QPointF at = m_model.view().screenToMap(event->position());
    switch (m_tool) {
    case MapTool::Pan:
        // The view already changed on each move, so viewMoved only marks the end of a drag.
        if (!click)
            emit viewMoved();
        return;
    case MapTool::Identify:
        // Identify acts at the release point whether the mouse moved or not.
        emit identifyRequested(at);
        return;
    case MapTool::Select:
        if (click)
            m_model.selectAt(at, tolerance(), adding);
        else
            finishBox(band, adding);
        return;
    case MapTool::ZoomIn:
    case MapTool::ZoomOut:
        // A click zooms by 2 or 0.5 about the cursor. A zoom-in box becomes the new extent. A
        // zoom-out box zooms by its share of the canvas width about its centre, so a 100-pixel
        // band on an 800-pixel canvas gives 0.125, and max keeps a zero width from dividing.
        if (click)
            m_model.view().zoom(m_tool == MapTool::ZoomIn ? 2.0 : 0.5, event->position());
        else if (m_tool == MapTool::ZoomIn)
            m_model.view().setExtent(m_model.view().screenRectToMap(band));
        else
            m_model.view().zoom(band.width() / std::max(1, width()), band.center());
        m_model.viewChanged();
        emit viewMoved();
        return;
    }
}

void MapCanvas::finishBox(const QRectF& box, bool adding) {
    // The pixel box is converted to map units before the model selects in it.
    m_model.selectIn(m_model.view().screenRectToMap(box), adding);
}

void MapCanvas::leaveEvent(QEvent*) {
    // No value tells listeners the cursor has left the canvas.
    emit cursorMoved(std::nullopt);
}

} // namespace trekora::map
