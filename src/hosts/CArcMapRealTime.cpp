#include "hosts/CArcMap.h"

#include "core/TextConventions.h"

namespace trekora::hosts {

namespace {

// The pan zone's rectangle: no visible fill, a red hashed outline.
GraphicSymbol panZoneSymbol() {
    GraphicSymbol s;
    s.fillColour = kRed;
    s.fillTransparency = 0;
    s.outline = LineStyle::Hashed;
    s.outlineColour = kRed;
    s.outlineTransparency = 150;
    return s;
}

GraphicSymbol arrowSymbol(double angle) {
    GraphicSymbol s;
    s.marker = MarkerStyle::Arrow;
    s.colour = kRed;
    s.angle = angle;
    return s;
}

// Marks the span of one position's drawing, for the once-per-session rule
// of drawing errors.
class RealTimeSpan {
public:
    explicit RealTimeSpan(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RealTimeSpan() { m_flag = false; }
    RealTimeSpan(const RealTimeSpan&) = delete;
    RealTimeSpan& operator=(const RealTimeSpan&) = delete;

private:
    bool& m_flag;
};

} // namespace

// The rotation that puts the direction of travel up: travel north
// (azimuth 90) needs none, east (0) 90, west (180) 270, south (270) 180.
double trackUpRotation(double azimuth) {
    return azimuth > 90 ? 450 - azimuth : 90 - azimuth;
}

bool CArcMap::RT_SendPoint(const realtime::LivePoint& p) {
    RealTimeSpan span(m_inRealTime);
    try {
        if (!m_map->hasDocument())
            return false;
        if (m_rtLayer.isEmpty() && !RT_Get_GraphicLayer(kRealTimeLayer))
            return false;
        MapGeometry point = MapGeometry::point({p.longitude, p.latitude});
        // A map without a coordinate system takes the table's projected
        // coordinates as they are.
        if (!Project_Geometry(point))
            point = MapGeometry::point({p.x, p.y});
        const std::optional<MapEnvelope> area = drawArrow(p, point.firstPoint());
        const bool rotated = turnTrackUp(p);
        const bool zoneChanged = RT_SetPanZone(p.panFraction, p.panOn, point);
        if (zoneChanged || rotated) {
            m_map->refresh();
            m_map->refreshGraphics(std::nullopt);
        } else {
            m_map->refreshGraphics(area);
        }
        return true;
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.RT_SendPoint"));
        return false;
    }
}

// Draws, moves or adds the arrow; returns the area to redraw, if only part
// of the view needs it.
std::optional<MapEnvelope> CArcMap::drawArrow(const realtime::LivePoint& p, const MapPoint& at) {
    if (m_lastMarker == 0) {
        m_lastMarker = m_map->addGraphic(
            m_rtLayer, {GraphicKind::Marker, MapGeometry::point(at), arrowSymbol(p.azimuth), 0});
        return m_map->extent().scaled(0.1).centredAt(at);
    }
    Graphic last = m_map->graphic(m_lastMarker);
    if (p.displayMode == 2) {
        Graphic next = last;
        next.geometry = MapGeometry::point(at);
        next.symbol.angle = p.azimuth;
        // The arrow left behind shrinks to a quarter, to a whole size.
        last.symbol.size =
            static_cast<double>(text::roundHalfEven(last.symbol.size.value_or(0) / 4));
        m_map->updateGraphic(m_lastMarker, last);
        const GraphicId added = m_map->addGraphic(m_rtLayer, next);
        const MapPoint from = last.geometry.firstPoint();
        m_lastMarker = added;
        return MapEnvelope::around(from, at).scaled(20);
    }
    last.geometry = MapGeometry::point(at);
    last.symbol.angle = p.azimuth;
    m_map->updateGraphic(m_lastMarker, last);
    return std::nullopt;
}

bool CArcMap::turnTrackUp(const realtime::LivePoint& p) {
    const double rotation = p.trackUp ? trackUpRotation(p.azimuth) : 0;
    if (text::roundHalfEven(m_map->rotation()) == text::roundHalfEven(rotation))
        return false;
    m_map->setRotation(rotation);
    return true;
}

bool CArcMap::RT_Get_GraphicLayer(const QString& name) {
    try {
        if (!m_map->hasGraphicsLayer(name))
            m_map->addGraphicsLayer(name);
        m_map->setActiveGraphicsLayer(name);
        m_rtLayer = name;
        return true;
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.RT_Get_GraphicLayer"));
        return !m_rtLayer.isEmpty();
    }
}

bool CArcMap::RT_SetPanZone(double panFraction, bool panOn, const MapGeometry& point) {
    try {
        if (!panOn) {
            if (m_panZone == 0)
                return false;
            const GraphicId zone = m_panZone;
            m_panZone = 0;
            m_map->deleteGraphic(zone);
            return true;
        }
        if (m_panZone != 0 &&
            !m_map->graphic(m_panZone).geometry.bounds().contains(point.firstPoint()))
            RT_PanWindow(point);
        const MapEnvelope zone = m_map->extent().scaled(panFraction);
        if (m_panZone == 0) {
            m_panZone =
                m_map->addGraphic(m_rtLayer, {GraphicKind::Rectangle, MapGeometry::envelope(zone),
                                              panZoneSymbol(), 0});
            return true;
        }
        Graphic element = m_map->graphic(m_panZone);
        if (element.geometry.bounds() == zone)
            return false;
        element.geometry = MapGeometry::envelope(zone);
        m_map->updateGraphic(m_panZone, element);
        return true;
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("RT_SetPanZone"));
        return false;
    }
}

void CArcMap::RT_PanWindow(const MapGeometry& point) {
    try {
        m_map->setExtent(m_map->extent().centredAt(point.firstPoint()));
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.RT_PanWindow"));
    }
}

void CArcMap::RT_Graphics_Delete() {
    // The references go in any case: a next run must start with a fresh
    // layer and a first arrow even when the map refused to delete.
    const bool hadLayer = !m_rtLayer.isEmpty();
    m_rtLayer.clear();
    m_lastMarker = 0;
    m_panZone = 0;
    m_rtErrorShown = false;
    try {
        if (hadLayer)
            m_map->deleteGraphicsLayer(kRealTimeLayer);
        m_map->refresh();
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.RT_Graphics_Delete"));
    }
}

} // namespace trekora::hosts
