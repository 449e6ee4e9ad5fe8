/*
 * Implements MapSystem by reading "+key=value" tokens out of its PROJ definition: the kind comes
 * from +proj, and the linear unit from +to_meter or +units. Two systems match by label when both
 * have one, else by their definition text. reproject splits the points into x and y arrays and
 * runs them through ProjectionBridge in up to two stages, source to WGS 84 and then WGS 84 to
 * target, and writes them back only after both succeed; toLongLat wraps this for a single point.
 */
#include "app/map/MapSystem.h"

#include "proj/CurrentProjection.h"
#include "proj/ProjectionBridge.h"

#include <QRegularExpression>
#include <cmath>

namespace trekora::map {

namespace {

QString parameter(const QString& definition, const QString& key) {
    // The key must start the definition or follow whitespace, and the value runs to the next
    // whitespace: key "units" in "+proj=utm +zone=15 +units=m" gives "m". A missing key gives an
    // empty string.
    const QRegularExpression re(QStringLiteral("(?:^|\\s)\\+%1=(\\S+)").arg(key));
    const auto m = re.match(definition);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Metres of the unit names PROJ knows that projected systems use.
std::optional<double> unitMetres(const QString& unit) {
    static const struct {
        const char* name;
        double metres;
    } kUnits[] = {{"m", 1.0},
                  {"km", 1000.0},
                  {"ft", 0.3048},
                  {"us-ft", 1200.0 / 3937.0},
                  {"yd", 0.9144},
                  {"mi", 1609.344},
                  {"us-yd", 3600.0 / 3937.0},
                  {"us-mi", 6336000.0 / 3937.0},
                  {"cm", 0.01}};
    for (const auto& u : kUnits)
        if (unit == QLatin1String(u.name))
            return u.metres;
    return std::nullopt;
}

std::vector<double> column(const std::vector<QPointF>& points, bool x) {
    std::vector<double> out(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        out[i] = x ? points[i].x() : points[i].y();
    return out;
}

} // namespace

MapSystem MapSystem::from(const CoordinateSystem& system) {
    // A catalogue system with an empty code gets no label, so sameAs compares it by its
    // definition.
    return {system.code.isEmpty() ? QString() : system.label(), system.name, system.definition};
}

MapSystem MapSystem::wgs84() {
    return from(wgs84LongLat());
}

MapSystem MapSystem::currentProjection() {
    // Codes from the ESRI catalogue are looked up with an "ESRI:" prefix, and any other code as it
    // stands. A code that is not found gives an unknown system.
    const auto system =
        findCoordinateSystem(CurrentProjection::catalogueFile() == "esri"
                                 ? QStringLiteral("ESRI:") + CurrentProjection::code()
                                 : CurrentProjection::code());
    return system ? from(*system) : MapSystem{};
}

SystemKind MapSystem::kind() const {
    if (definition.isEmpty())
        return SystemKind::Unknown;
    const QString proj = parameter(definition, QStringLiteral("proj"));
    if (proj == QLatin1String("longlat") || proj == QLatin1String("latlong") ||
        proj == QLatin1String("lonlat") || proj == QLatin1String("latlon"))
        return SystemKind::Geographic;
    // Any non-empty definition whose +proj is not one of the four long/lat spellings counts as
    // projected, including one with no +proj at all.
    return SystemKind::Projected;
}

std::optional<double> MapSystem::metresPerUnit() const {
    if (kind() != SystemKind::Projected)
        return std::nullopt;
    bool ok = false;
    // A positive numeric +to_meter takes precedence over +units.
    const double toMeter = parameter(definition, QStringLiteral("to_meter")).toDouble(&ok);
    if (ok && toMeter > 0)
        return toMeter;
    const QString units = parameter(definition, QStringLiteral("units"));
    if (units.isEmpty())
        return 1.0;
    // An unrecognised +units name yields nothing, while "+units=us-ft" yields 1200/3937, about
    // 0.3048006.
    return unitMetres(units);
}

bool MapSystem::sameAs(const MapSystem& other) const {
    if (!label.isEmpty() && !other.label.isEmpty())
        return label == other.label;
    // simplified() trims and collapses whitespace, so definitions that differ only in spacing
    // match, but the same parameters in another order do not.
    return definition.simplified() == other.definition.simplified();
}

bool reproject(std::vector<QPointF>& points, const MapSystem& from, const MapSystem& to,
               QString* error) {
    if (points.empty() || !from.known() || !to.known() || from.sameAs(to))
        return true;
    std::vector<double> x = column(points, true), y = column(points, false);
    auto& bridge = ProjectionBridge::instance();
    const bool fromWgs = from.sameAs(MapSystem::wgs84());
    const bool toWgs = to.sameAs(MapSystem::wgs84());
    // A stage whose system is WGS 84 itself is skipped: WGS 84 to UTM runs only the second
    // transform, and UTM to WGS 84 only the first. A failing stage returns false before the loop
    // below, so the points keep their old values.
    if (!fromWgs && !bridge.transform(from.definition, false, x.data(), y.data(), x.size(), error))
        return false;
    if (!toWgs && !bridge.transform(to.definition, true, x.data(), y.data(), x.size(), error))
        return false;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = QPointF(x[i], y[i]);
    return true;
}

std::optional<QPointF> toLongLat(QPointF point, const MapSystem& system) {
    if (!system.known())
        return std::nullopt;
    std::vector<QPointF> one{point};
    // Non-finite coordinates mark a point that PROJ could not convert, so they are rejected as
    // well.
    if (!reproject(one, system, MapSystem::wgs84()) || !std::isfinite(one[0].x()) ||
        !std::isfinite(one[0].y()))
        return std::nullopt;
    return one[0];
}

} // namespace trekora::map
