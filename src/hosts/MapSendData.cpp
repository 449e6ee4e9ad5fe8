/*
 * Runs the Save To → Map command. It asks for the output through getFileInfo, then either writes a
 * shapefile and hands its path to the map bridge, or hands the chosen shape straight to the bridge
 * as graphics, and reports in the status line.
 */
#include "hosts/MapSendData.h"

#include "hosts/BridgeHost.h"
#include "hosts/CArcMap.h"
#include "io/IoContext.h"
#include "io/ShapefileExport.h"

namespace trekora::hosts {

void ArcMap_SendData(IoContext& io, BridgeHost& app, CArcMap& bridge, const QString& type,
                     const QString& hostName) {
    const SaveRequest request = getFileInfo(io, type);
    if (request.cancelled() || request.shape.isEmpty())
        return;
    bool ok = true;
    if (type.toLower() == QLatin1String("shapefile")) {
        ok = Save_Shapefile(io, request.shape, !request.fileType.endsWith(QLatin1Char('u')),
                            request.path, request.append);
        if (ok)
            bridge.Save_ToShapefile(request.path);
    } else {
        bridge.Save_ToGraphics(request.shape);
    }
    // Only a failed shapefile write skips the window and status changes; the graphics branch
    // always counts as done.
    if (!ok)
        return;
    app.setStaysOnTop(false);
    app.setMessage(QStringLiteral("Sent ") + request.shape + QLatin1Char(' ') + type +
                   QStringLiteral(" to ") + hostName);
}

} // namespace trekora::hosts
