#pragma once

#include <QString>
#include <optional>

namespace trekora::hosts {

// A receiver model's point limits from the gpslimits file.
struct ReceiverLimits {
    double waypoints = 500;
    double tracks = 10000;
};

// Reads the limits text: one "model,waypoints,tracks" line per model; lines
// starting with an apostrophe are comments, blank lines are skipped; the
// model is compared ignoring case (not trimmed) and the first match wins.
// No match gives the defaults (500, 10000). A matching line whose limits are
// not numbers gives std::nullopt.
std::optional<ReceiverLimits> parseGpsLimits(const QString& text, const QString& model);

// The receiver model from its product description: the text up to and
// including the character where " Software" begins, trimmed; empty when the
// description has no " Software".
QString receiverModel(const QString& productDescription);

} // namespace trekora::hosts
