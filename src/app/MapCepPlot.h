#pragma once

#include "tools/CepPlot.h"

namespace trekora {

namespace hosts {
class MapHost;
}

// Draws the CEP result on the map host: a marker at the reference point
// (projected into the map's system, or its x/y as they are) and one circle
// without fill per CEP level, then redraws the graphics. Unit questions go to
// `ask`; failures are shown in the calculator's message boxes.
void PlotCEP(hosts::MapHost& map, const tools::PlotCollection& plot,
             const tools::UnitsQuestion& ask);

} // namespace trekora
