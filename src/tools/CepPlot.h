#pragma once

#include "tools/CepStatistics.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// What the CEP plot draws on the map, worked out without a map: the
// reference marker, and one circle per CEP level with its radius converted
// from metres to the map's units. The map host only draws the result.
namespace trekora::tools {

// Kept by the calculator between Calculate and Plot: the reference point
// ("Coordinates") and the radius in metres under "50", "90", "95", "98".
struct PlotCollection {
    ReferencePoint coordinates;
    std::array<double, 4> radii{}; // kCepKeys order
    // The radius under a key, or nothing for an unknown key.
    std::optional<double> radius(const QString& key) const;
};
PlotCollection MakePlotCollection(const CepResult& result);

// The coordinate system of the map the plot goes to.
enum class FrameSystem { None, Geographic, Projected };
struct DataFrame {
    FrameSystem system = FrameSystem::None;
    // Metres per unit of a projected system's linear unit; nothing when the
    // system does not say.
    std::optional<double> metresPerUnit;
    // Projects WGS 84 longitude/latitude into the map's system; nothing when
    // it cannot (or is not set).
    std::function<std::optional<QPointF>(double lon, double lat)> project;
};

// Asks the user for the metres per map unit (the "Unknown Data Frame Units"
// dialog); nothing on Cancel.
using UnitsQuestion = std::function<std::optional<double>()>;

// A failure that the plot reports in a message box.
struct PlotMessage {
    QString text;
    QString title;
};

// Metres in map units, or -1 when the units cannot be determined. `factor`
// (metres per unit) is used when it is not 0; otherwise it is taken from the
// frame or asked for, and left in `factor` for the next call, so the user is
// asked at most once per plot. A factor that is not positive counts as
// unknown. Failures are appended to `messages`.
double ConvertMetersToDataFrameUnits(double metres, const DataFrame& frame, double& factor,
                                     const UnitsQuestion& ask, std::vector<PlotMessage>& messages);

struct CepCircle {
    QString key;   // "50", "90", "95", "98"
    double radius; // map units
};

struct CepDrawing {
    QPointF centre; // the reference marker and the circles' centre, map units
    std::vector<CepCircle> circles;
    std::vector<PlotMessage> messages;
};

// The marker at the reference point (projected into the frame, or its x/y
// as they are when that fails) and the circles in 50, 90, 95, 98 order;
// the circles stop at the first radius that cannot be converted.
CepDrawing PlanCepPlot(const PlotCollection& plot, const DataFrame& frame,
                       const UnitsQuestion& ask);

// A closed ring of `segments` + 1 points approximating a circle, for hosts
// that draw polygons only.
std::vector<QPointF> CircleRing(QPointF centre, double radius, int segments = 72);

} // namespace trekora::tools
