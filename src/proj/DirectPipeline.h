#pragma once

#include <QString>
#include <optional>

namespace trekora {

// A WGS 84 longitude/latitude box, in degrees.
struct GeographicBox {
    double west = -180, south = -90, east = 180, north = 90;
    bool contains(double lon, double lat) const {
        return lon >= west && lon <= east && lat >= south && lat <= north;
    }
};

// The PROJ pipelines between WGS 84 longitude/latitude (degrees) and a
// catalogue definition, written out from the definition's own parameters:
// its projection, and its datum shift when that is a +towgs84 clause, no
// clause at all, or a datum on WGS 84's own axes (WGS84, NAD83). These are
// the operations PROJ itself picks for such a definition, built without
// asking PROJ's database, which costs tens of milliseconds at every start.
struct DirectPipeline {
    QString forward; // WGS 84 -> the definition
    QString inverse; // the definition -> WGS 84
    // NAD83: PROJ relates it to WGS 84 without a shift only inside this box
    // (and only while no finer NAD83 grid is installed); outside it PROJ
    // chooses a regional shift, so such points need PROJ's own search.
    std::optional<GeographicBox> validWithin;
};

// std::nullopt for definitions this cannot express exactly (grids, other
// named datums, prime meridians, axis orders, vertical parts, other
// planets): those are left to PROJ's own search.
std::optional<DirectPipeline> directPipeline(const QString& definition);

} // namespace trekora
