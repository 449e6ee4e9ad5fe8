/*
 * Draws a CEP plot on the map. PlotCEP describes the map's coordinate system to
 * tools::PlanCepPlot, lets it compute the centre, circles and messages, and then places a marker
 * at the centre and one outline circle per computed radius.
 */
#include "hosts/CArcMap.h"

namespace trekora::hosts {

namespace {

tools::FrameSystem frameSystemOf(const SpatialReference& r) {
    // Any spatial reference kind other than geographic or projected becomes None.
    switch (r.kind) {
    case SpatialReferenceKind::Geographic:
        return tools::FrameSystem::Geographic;
    case SpatialReferenceKind::Projected:
        return tools::FrameSystem::Projected;
    default:
        return tools::FrameSystem::None;
    }
}

} // namespace

void CArcMap::PlotCEP(const tools::PlotCollection& plot, const tools::UnitsQuestion& ask) {
    m_app.setBusy(true);
    try {
        const SpatialReference frameReference = m_map->mapSpatialReference();
        tools::DataFrame frame;
        frame.system = frameSystemOf(frameReference);
        frame.metresPerUnit = frameReference.metresPerUnit;
        // The callback turns a longitude and latitude into map coordinates through
        // Project_Geometry and returns nullopt when that projection fails.
        frame.project = [this](double lon, double lat) -> std::optional<QPointF> {
            MapGeometry point = MapGeometry::point({lon, lat});
            if (!Project_Geometry(point))
                return std::nullopt;
            const MapPoint p = point.firstPoint();
            return QPointF(p.x, p.y);
        };
        const tools::CepDrawing drawing = tools::PlanCepPlot(plot, frame, ask);
        const MapPoint centre{drawing.centre.x(), drawing.centre.y()};
        m_map->addGraphic(QString(), {GraphicKind::Marker, MapGeometry::point(centre), {}, 0});
        // Each planned message is told to the user in turn, before any circle is drawn.
        for (const tools::PlotMessage& message : drawing.messages)
            m_app.tell(message.text, message.title);
        // Only the outlines show: the fill is fully transparent.
        GraphicSymbol outline;
        outline.fillTransparency = 0;
        for (const tools::CepCircle& circle : drawing.circles)
            m_map->addGraphic(QString(), {GraphicKind::Circle, MapGeometry::point(centre), outline,
                                          circle.radius});
        m_map->refreshGraphics(std::nullopt);
    } catch (const MapError& e) {
        report(e, ErrorForm::GeneratedBy, QStringLiteral("CArcMap.PlotCEP"));
    }
    // Busy is cleared after the catch, so an error also ends it.
    m_app.setBusy(false);
}

} // namespace trekora::hosts
