#pragma once

#include <QString>

namespace trekora {
struct IoContext;
}

namespace trekora::hosts {

class BridgeHost;
class CArcMap;

// Save To → Map → "Graphic" (type "graphic") or "Shapefile Layer..." (type
// "Shapefile"): asks for the file and the output shape, writes the shapefile
// when one is wanted and hands it or the graphics to the map. A failing step
// does not end the command. `hostName` names the map in the status line.
void ArcMap_SendData(IoContext& io, BridgeHost& app, CArcMap& bridge, const QString& type,
                     const QString& hostName);

} // namespace trekora::hosts
