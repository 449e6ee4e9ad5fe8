#pragma once

#include "app/map/MapPainter.h"

#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

// The drawing surface of the Map window: paints the model and turns mouse
// gestures into view changes, selections and identify requests.
namespace trekora::map {

enum class MapTool { Pan, ZoomIn, ZoomOut, Select, Identify };

class MapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MapCanvas(MapModel& model, QWidget* parent = nullptr);

    MapTool tool() const { return m_tool; }
    void setTool(MapTool tool);
    MapPainter& painter() { return m_painter; }

    // Paints a region as paintEvent does (used by paintEvent and the bench).
    void paintRegion(QPainter& painter, const QRect& region);
    // A model change: what must be redrawn.
    void modelChanged(MapChange change);
    // Redraws only the graphics within `area` (map units), or the whole view.
    // Graphics changed since the last redraw (noteGraphic) are redrawn
    // where they were and where they are now; when the view has not moved
    // since, that is all a redraw of the whole view would change.
    void refreshGraphics(const std::optional<QRectF>& area);
    // A graphic is about to change (or go), or has changed (or come).
    void noteGraphic(const GraphicElement& element);
    // The pick tolerance in map units (a few pixels).
    double tolerance() const;

signals:
    // The cursor's map position (no value when it left the canvas).
    void cursorMoved(std::optional<QPointF> mapPoint);
    // The identify tool was used at a map point.
    void identifyRequested(QPointF mapPoint);
    void viewMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void finishBox(const QRectF& box, bool adding);

    MapModel& m_model;
    MapPainter m_painter;
    MapTool m_tool = MapTool::Pan;
    std::optional<QPoint> m_pressAt;
    QPoint m_lastAt;
    QRect m_rubberBand;
    QRegion m_pendingGraphics;
    bool m_viewDirty = true;
};

} // namespace trekora::map
