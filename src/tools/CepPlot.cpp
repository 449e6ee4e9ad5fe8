/*
 * Plans the CEP plot as plain data: the centre, one circle per CEP level in map units, and any
 * messages for the user. PlanCepPlot shares one metres-per-unit factor across its calls to
 * ConvertMetersToDataFrameUnits. The first call fixes the factor from the frame or from the user's
 * answer, and the later calls reuse it. CircleRing turns a centre and a radius into a closed
 * polygon.
 */
#include "tools/CepPlot.h"

#include <cmath>
#include <numbers>

namespace trekora::tools {

namespace {

// The error the conversion raises for a map without a projected system.
constexpr int kNoProjectedFrame = -2147220991; // object-error base + 513

} // namespace

std::optional<double> PlotCollection::radius(const QString& key) const {
    for (size_t i = 0; i < kCepKeys.size(); ++i)
        if (key == QLatin1String(kCepKeys[i]))
            return radii[i];
    return std::nullopt;
}

PlotCollection MakePlotCollection(const CepResult& result) {
    return PlotCollection{result.reference, result.cep};
}

double ConvertMetersToDataFrameUnits(double metres, const DataFrame& frame, double& factor,
                                     const UnitsQuestion& ask, std::vector<PlotMessage>& messages) {
    // A factor found by an earlier call in the same plot is reused, so the frame is not read and
    // the user is not asked again.
    if (factor > 0)
        return metres / factor;
    factor = 0;
    if (frame.system != FrameSystem::Projected) {
        messages.push_back(
            {QStringLiteral("Error # %1 : ").arg(kNoProjectedFrame) +
                 QStringLiteral("Cannot plot CEP without a projected Data Frame.\r\n"
                                "Please set the Dataframe projection properties and try again."),
             QStringLiteral("ERROR")});
        return -1;
    }
    // The frame's own unit wins, and ask is used only when the frame has none; a Cancel becomes 0
    // and fails the check below.
    if (frame.metresPerUnit)
        factor = *frame.metresPerUnit;
    else if (ask)
        factor = ask().value_or(0);
    if (!(factor > 0) || !std::isfinite(factor)) {
        factor = 0;
        return -1;
    }
    return metres / factor;
}

CepDrawing PlanCepPlot(const PlotCollection& plot, const DataFrame& frame,
                       const UnitsQuestion& ask) {
    CepDrawing d;
    const ReferencePoint& ref = plot.coordinates;
    std::optional<QPointF> centre;
    if (frame.project)
        centre = frame.project(ref.lon, ref.lat);
    // Without a project function, or when it returns nothing, the reference's stored x/y becomes
    // the centre.
    d.centre = centre.value_or(QPointF(ref.x, ref.y));
    double factor = 0;
    for (size_t i = 0; i < kCepKeys.size(); ++i) {
        const double radius =
            ConvertMetersToDataFrameUnits(plot.radii[i], frame, factor, ask, d.messages);
        // -1 marks failure, and the first failure ends the loop, so a frame that is not projected
        // yields no circles and one message.
        if (radius == -1)
            break;
        d.circles.push_back({QLatin1String(kCepKeys[i]), radius});
    }
    return d;
}

std::vector<QPointF> CircleRing(QPointF centre, double radius, int segments) {
    segments = std::max(segments, 3);
    std::vector<QPointF> ring;
    ring.reserve(size_t(segments) + 1);
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * std::numbers::pi * i / segments;
        ring.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    // Repeating the first point closes the ring, so 72 segments give 73 points; fewer than 3
    // segments are raised to 3.
    ring.push_back(ring.front());
    return ring;
}

} // namespace trekora::tools
