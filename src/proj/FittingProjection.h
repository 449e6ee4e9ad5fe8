#pragma once

#include "proj/DataExtent.h"

#include <QString>
#include <optional>

namespace trekora {

class GpsTable;

// A coordinate system of the EPSG catalogue offered for a data set.
struct SuggestedSystem {
    QString code; // "32633"
    QString name; // "WGS 84 / UTM zone 33N"

    QString label() const { return QStringLiteral("EPSG:") + code; }
    bool operator==(const SuggestedSystem&) const = default;
};

// The UTM zone whose six degrees of longitude hold the point (a point on a
// zone boundary belongs to the zone east of it; 180 is in zone 60): NAD83 /
// UTM (EPSG 269NN) where the point lies in that zone's NAD83 area, that is
// in North America, WGS 84 / UTM north (326NN) or south (327NN) elsewhere.
SuggestedSystem fittingUtmZone(double lon, double lat);

// What the data's extent says of the current projection.
struct ExtentAdvice {
    bool outside = false; // the data reach beyond the system's area of use
    QString current;      // the current system's name
    QString currentLabel; // "EPSG:26915"
    // The fitting UTM zone, when it is another system than the current one.
    std::optional<SuggestedSystem> suggestion;

    // For the status line: "The data lie outside the area of NAD83 / UTM
    // zone 15N. Use WGS 84 / UTM zone 33N? (File, Set Projection)"; empty
    // when the data lie inside.
    QString message() const;
    // One line for a terminal, without a source: "warning: the data lie
    // outside the area of ..."; empty when the data lie inside.
    QString warning() const;
};

// Compares a data extent with the area of use of a catalogue code ("epsg"
// or "esri"). A system PROJ gives no area for is taken to fit anything.
ExtentAdvice adviseOnExtent(const LonLatBox& extent, const QString& catalogueName,
                            const QString& code);

// Adds the numeric lat/long of every record of the table.
void addTableExtent(ExtentBuilder& builder, const GpsTable& table);

// The advice for the table in the current projection; std::nullopt when no
// record has a position.
std::optional<ExtentAdvice> adviseOnTable(const GpsTable& table);

} // namespace trekora
