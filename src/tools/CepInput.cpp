/*
 * Turns the table selection and the typed reference text into the numbers the CEP calculation
 * uses. ReadCepFixes looks up the long, lat, x_proj and y_proj columns by name and reads every row
 * of the clamped range through CoordinateValue. It stops at the first unreadable cell with an
 * error code and a message naming it. KnownReference reads the typed point and, when it is
 * projected, converts it to longitude/latitude through the current projection's definition.
 * Failures come back as text for the user, not as exceptions.
 */
#include "tools/CepInput.h"

#include "core/TextConventions.h"
#include "proj/CurrentProjection.h"
#include "proj/ProjectionBridge.h"
#include "table/GpsTable.h"

#include <array>
#include <cmath>

namespace trekora::tools {

std::optional<double> CoordinateValue(QStringView text) {
    const QStringView t = text.trimmed();
    if (!text::isNumeric(t))
        return std::nullopt;
    // Group separators are allowed in a number but would end the reading.
    QString digits = t.toString();
    // Only text that isNumeric accepted reaches here, and dropping commas turns "1,234.5" into
    // "1234.5" before conversion.
    digits.remove(u',');
    const double v = text::val(digits);
    // Infinite or NaN results are refused so they never reach the sums of the statistics.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

CepFixes ReadCepFixes(const GpsTable& table) {
    CepFixes out;
    const auto [first, last] = table.GetRowRange();
    // first and last may come in either order; when they are equal only one row is selected, and
    // the calculation is refused.
    if (std::abs(last - first) < 1) {
        out.error = CepInputError::TooFewRows;
        out.message = QStringLiteral("Only one record selected. You must have at least 2 records "
                                     "selected in the Data Table to calculate CEP");
        return out;
    }
    static const std::array<QString, 4> names{QStringLiteral("long"), QStringLiteral("lat"),
                                              QStringLiteral("x_proj"), QStringLiteral("y_proj")};
    std::array<int, 4> cols{};
    for (size_t i = 0; i < names.size(); ++i) {
        cols[i] = table.FindColumn(names[i]);
        if (cols[i] < 0) {
            out.error = CepInputError::MissingColumn;
            out.message = QStringLiteral("The Data Table has no %1 column. CEP needs long, lat, "
                                         "x_proj and y_proj.")
                              .arg(names[i]);
            return out;
        }
    }
    const DataGrid& grid = table.grid();
    // Clamps to data rows: row 0 is skipped and the end stops at grid.rows() - 1; for example,
    // first 7 and last 3 on a grid of 6 rows read rows 3 to 5.
    const int from = std::max(1, std::min(first, last));
    const int to = std::min(grid.rows() - 1, std::max(first, last));
    out.fixes.reserve(size_t(std::max(0, to - from + 1)));
    for (int r = from; r <= to; ++r) {
        std::array<double, 4> v{};
        for (size_t i = 0; i < cols.size(); ++i) {
            const std::optional<double> value = CoordinateValue(grid.textView(r, cols[i]));
            if (!value) {
                // Fixes already read are dropped, so a failure never returns a partial list.
                out.fixes.clear();
                out.error = CepInputError::UnreadableCell;
                out.message = QStringLiteral("Record %1 has no numeric %2 (\"%3\"). CEP needs "
                                             "long, lat, x_proj and y_proj in every record.")
                                  .arg(r)
                                  .arg(names[i], grid.text(r, cols[i]));
                return out;
            }
            v[i] = *value;
        }
        out.fixes.push_back({v[0], v[1], v[2], v[3]});
    }
    return out;
}

std::optional<ReferencePoint> KnownReference(const QString& xText, const QString& yText,
                                             bool projected, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const std::optional<double> x = CoordinateValue(xText);
    const std::optional<double> y = CoordinateValue(yText);
    if (!x || !y)
        return fail(QStringLiteral("X and Y must be numbers."));
    // Unprojected input is taken as longitude/latitude and is also stored unchanged as x/y.
    if (!projected)
        return ReferencePoint{*x, *y, *x, *y};
    const std::optional<QString> definition = getProjectionDescription(false);
    if (!definition)
        return fail(QStringLiteral("The current projection is not in the projection catalogue."));
    const ProjectedPoints p = Project_Points({*x}, {*y}, *definition, false);
    // The projection returns text; an empty list or unreadable text leaves lon or lat empty, which
    // fails the check below.
    const std::optional<double> lon = p.x.isEmpty() ? std::nullopt : CoordinateValue(p.x.first());
    const std::optional<double> lat = p.y.isEmpty() ? std::nullopt : CoordinateValue(p.y.first());
    if (!p.status.ok() || !lon || !lat)
        return fail(QStringLiteral("The known coordinate could not be converted from the current "
                                   "projection to Lat/Long."));
    return ReferencePoint{*lon, *lat, *x, *y};
}

} // namespace trekora::tools
