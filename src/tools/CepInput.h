#pragma once

#include "tools/CepStatistics.h"

#include <QString>
#include <optional>
#include <vector>

namespace trekora {
class GpsTable;
}

// What the CEP calculator reads: the fixes of the table's selected rows (all
// records when nothing is selected) and the known reference point.
namespace trekora::tools {

enum class CepInputError {
    None,
    TooFewRows,     // fewer than two rows in the range
    MissingColumn,  // long, lat, x_proj or y_proj is not a column
    UnreadableCell, // a cell of one of them is empty or not a number
};

struct CepFixes {
    std::vector<Fix> fixes;
    CepInputError error = CepInputError::None;
    QString message; // what to tell the user when error != None
};

// The title of the calculator's message boxes.
inline const QString kCepTitle = QStringLiteral("Calculate CEP");

// Reads long, lat, x_proj and y_proj of every row of the range. A row with
// an empty or non-numeric cell refuses the whole calculation and is named.
CepFixes ReadCepFixes(const GpsTable& table);

// The number of a coordinate cell, or nothing when it is empty or not a number.
std::optional<double> CoordinateValue(QStringView text);

// The "Known Coordinate" reference: x/y as typed; longitude/latitude are the
// same numbers, or with `projected` the inverse of the current projection.
// Nothing when the boxes are not numbers or the point cannot be converted;
// `error` then says why.
std::optional<ReferencePoint> KnownReference(const QString& xText, const QString& yText,
                                             bool projected, QString* error = nullptr);

} // namespace trekora::tools
