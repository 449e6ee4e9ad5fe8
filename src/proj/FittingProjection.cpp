/*
 * Picks the UTM zone that fits a set of points, and compares the points' lon/lat extent with the
 * area of use of the current catalogue system. A table's extent is gathered row by row from its
 * lat and long cells into an ExtentBuilder. adviseOnExtent then asks the ProjectionBridge for the
 * system's name and area. Only when the extent reaches outside that area does it look for a zone
 * at the extent's centre. Names come from PROJ's database where it has them, and from a built-in
 * pattern otherwise.
 */
#include "proj/FittingProjection.h"

#include "proj/CoordinateText.h"
#include "proj/CurrentProjection.h"
#include "proj/ProjectionBridge.h"
#include "table/GpsTable.h"

#include <algorithm>
#include <cmath>

namespace trekora {

namespace {

constexpr int kZones = 60;
constexpr double kZoneWidth = 6.0;
// NAD83 / UTM zones 1N to 23N are EPSG 26901 to 26923; the two west of the
// antimeridian (the western Aleutians) came later, under codes of their own.
constexpr int kLastNad83Zone = 23;
constexpr int kNad83Zone59 = 3372;
constexpr int kNad83Zone60 = 3373;

// Maps a longitude to a zone 1..60 by shifting it to 0..360 first. Example: 15 gives 195, and
// floor(195 / 6) + 1 = 33. -174 gives 6, so a boundary belongs to zone 2, the zone east of it.
// -190 wraps to 350, which is zone 59.
int zoneOf(double lon) {
    double l = std::fmod(lon + 180.0, 360.0);
    if (l < 0)
        l += 360.0;
    // 180 itself comes back as 0 here; it is the east edge of zone 60.
    if (lon >= 180.0)
        return kZones;
    return std::clamp(int(std::floor(l / kZoneWidth)) + 1, 1, kZones);
}

// Zones 24 to 58 have no NAD83 code, so points there fall through to WGS 84.
std::optional<int> nad83Code(int zone) {
    if (zone >= 1 && zone <= kLastNad83Zone)
        return 26900 + zone;
    if (zone == 59)
        return kNad83Zone59;
    if (zone == 60)
        return kNad83Zone60;
    return std::nullopt;
}

// PROJ's name for the code wins when its database has one; the built-in name is kept only when the
// lookup fails or gives an empty name.
SuggestedSystem named(int code, const QString& fallbackName) {
    SuggestedSystem system{QString::number(code), fallbackName};
    if (const auto known =
            ProjectionBridge::instance().areaOfUse(QStringLiteral("epsg"), system.code);
        known && !known->name.isEmpty())
        system.name = known->name;
    return system;
}

} // namespace

SuggestedSystem fittingUtmZone(double lon, double lat) {
    const int zone = zoneOf(lon);
    // Only northern points are tried against NAD83, and only inside that code's own area. Example:
    // lon -93, lat 45 is zone 15, so code 26915 if PROJ's area holds the point. lon 151, lat -33
    // is zone 56, so code 32756, WGS 84 / UTM zone 56S.
    if (lat >= 0)
        if (const auto code = nad83Code(zone)) {
            const auto nad83 = ProjectionBridge::instance().areaOfUse(QStringLiteral("epsg"),
                                                                      QString::number(*code));
            if (nad83 && nad83->area && nad83->area->containsPoint(lon, lat))
                return named(*code, QStringLiteral("NAD83 / UTM zone %1N").arg(zone));
        }
    const bool north = lat >= 0;
    return named((north ? 32600 : 32700) + zone,
                 QStringLiteral("WGS 84 / UTM zone %1%2")
                     .arg(zone)
                     .arg(north ? QLatin1Char('N') : QLatin1Char('S')));
}

QString ExtentAdvice::message() const {
    if (!outside)
        return {};
    QString text = QStringLiteral("The data lie outside the area of ") + current + u'.';
    if (suggestion)
        text +=
            QStringLiteral(" Use ") + suggestion->name + QStringLiteral("? (File, Set Projection)");
    return text;
}

QString ExtentAdvice::warning() const {
    if (!outside)
        return {};
    QString text = QStringLiteral("warning: the data lie outside the area of ") + current +
                   QStringLiteral(" (") + currentLabel + u')';
    if (suggestion)
        text += QStringLiteral("; ") + suggestion->name + QStringLiteral(" (") +
                suggestion->label() + QStringLiteral(") fits them");
    return text;
}

ExtentAdvice adviseOnExtent(const LonLatBox& extent, const QString& catalogueName,
                            const QString& code) {
    ExtentAdvice advice;
    const bool esri = catalogueName.compare(QLatin1String("esri"), Qt::CaseInsensitive) == 0;
    advice.currentLabel = (esri ? QStringLiteral("ESRI:") : QStringLiteral("EPSG:")) + code;
    const auto system = ProjectionBridge::instance().areaOfUse(catalogueName, code);
    // No system or no area leaves outside false, so message and warning stay empty.
    if (!system || !system->area)
        return advice;
    advice.current = system->name.isEmpty() ? advice.currentLabel : system->name;
    advice.outside = !system->area->containsBox(extent);
    if (!advice.outside)
        return advice;
    const SuggestedSystem zone = fittingUtmZone(extent.centreLongitude(), extent.centreLatitude());
    // An ESRI code always gets the suggestion, since its number is never compared with an EPSG
    // one; an EPSG code gets it only when the zone's code differs.
    if (esri || zone.code != code)
        advice.suggestion = zone;
    return advice;
}

void addTableExtent(ExtentBuilder& builder, const GpsTable& table) {
    const int lat = table.FindColumn(QStringLiteral("lat"));
    const int lon = table.FindColumn(QStringLiteral("long"));
    // Columns below 1 count as absent. Records start at row 1, and rows with a non-numeric lat or
    // long are left out of the extent.
    if (lat < 1 || lon < 1 || !table.hasRecords())
        return;
    const DataGrid& grid = table.grid();
    for (int row = 1; row < grid.rows(); ++row) {
        const auto y = coordinateNumber(grid.textView(row, lat));
        const auto x = coordinateNumber(grid.textView(row, lon));
        if (x && y)
            builder.add(*x, *y);
    }
}

std::optional<ExtentAdvice> adviseOnTable(const GpsTable& table) {
    ExtentBuilder builder;
    addTableExtent(builder, table);
    const auto extent = builder.extent();
    if (!extent)
        return std::nullopt;
    return adviseOnExtent(*extent, CurrentProjection::catalogueFile(), CurrentProjection::code());
}

} // namespace trekora
