#pragma once

#include "io/IoContext.h"

#include <QString>

namespace trekora {

// Writes the table's row range as a GPX 1.1 file: waypoints as wpt, routes
// (a new one at every row whose new_seg is true) as rte of rtept, tracks as
// trk of trkseg of trkpt (a new segment at every new_seg "true", a new track
// where a segment also starts under another ident), real-time rows as one
// track. Heights and distances go out in metres, symbols by name, depth,
// proximity, display option, address and track colour in the receivers'
// extensions. The file is written beside the old one and renamed over it.
// Rows without a readable position are left out and reported in
// `io.report`. Failures are reported in message boxes.
bool Save_Gpx(IoContext& io, const QString& path);

} // namespace trekora
