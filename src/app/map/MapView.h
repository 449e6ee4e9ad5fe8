#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

// What part of the map a window of a given size shows: the centre, the map
// units per pixel and the rotation. Map y grows north, screen y grows down.
namespace trekora::map {

class MapView {
public:
    QPointF centre() const { return m_centre; }
    double unitsPerPixel() const { return m_unitsPerPixel; }
    // Degrees, counter-clockwise: a rotation of 90 turns the map so that
    // east points up.
    double rotation() const { return m_rotation; }
    QSize size() const { return m_size; }

    void setSize(QSize size);
    void setCentre(QPointF centre) { m_centre = centre; }
    void setUnitsPerPixel(double units);
    void setRotation(double degrees) { m_rotation = degrees; }

    // The visible extent in map units, as the unrotated window frame around
    // the centre.
    QRectF extent() const;
    // Shows `box` whole, centred, keeping the window's aspect.
    void setExtent(const QRectF& box);
    // Zooms by `factor` (>1 zooms in) keeping the map point under `anchor`
    // (screen pixels) in place.
    void zoom(double factor, QPointF anchor);
    // Moves the map by a screen offset.
    void pan(QPointF screenDelta);

    // Map units to screen pixels, and back.
    QTransform toScreen() const;
    QPointF screenToMap(QPointF pixel) const;
    QPointF mapToScreen(QPointF point) const;
    // The map units a rectangle of the screen covers (its box, rotation
    // included).
    QRectF screenRectToMap(const QRectF& pixels) const;

private:
    QPointF m_centre;
    double m_unitsPerPixel = 1;
    double m_rotation = 0;
    QSize m_size{400, 300};
};

} // namespace trekora::map
