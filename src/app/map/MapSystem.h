#pragma once

#include "proj/CoordinateSystems.h"

#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

// The coordinate system of the map or of a layer, and the conversion of
// coordinates between two of them through PROJ.
namespace trekora::map {

enum class SystemKind { Unknown, Geographic, Projected };

struct MapSystem {
    QString label;      // "EPSG:26915", or empty for a system known by parameters only
    QString name;       // as the catalogue or the .prj names it
    QString definition; // PROJ parameters; empty: unknown (coordinates taken as they are)

    static MapSystem from(const CoordinateSystem& system);
    static MapSystem wgs84();
    // The current projection of the table (the map's system by default).
    static MapSystem currentProjection();

    bool known() const { return !definition.isEmpty(); }
    SystemKind kind() const;
    // Metres per unit of a projected system's linear unit (1 when the
    // definition names none, as PROJ takes metres then); nothing for a
    // geographic or unknown system.
    std::optional<double> metresPerUnit() const;
    bool sameAs(const MapSystem& other) const;
};

// Converts points from one system to another in place (through WGS 84
// longitude/latitude). Nothing is done when either system is unknown or both
// are the same. A point PROJ cannot convert becomes non-finite. Returns false
// with `error` set when a definition cannot be used.
bool reproject(std::vector<QPointF>& points, const MapSystem& from, const MapSystem& to,
               QString* error = nullptr);

// One point from the map's system to WGS 84 longitude/latitude; nothing when
// it cannot be converted.
std::optional<QPointF> toLongLat(QPointF point, const MapSystem& system);

} // namespace trekora::map
