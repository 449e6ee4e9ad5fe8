/*
 * Saves the table as a shapefile for a partner program and returns the path written. It returns an
 * empty string when the folder or chosen shape is empty, the dialog is cancelled, or the save
 * fails.
 */
#include "hosts/PartnerSave.h"

#include "io/IoContext.h"
#include "io/ShapefileExport.h"
#include "table/GpsTable.h"

#include <QDir>

namespace trekora::hosts {

QString saveTableForPartner(BridgeHost& host, const QString& fileType,
                            const QString& exchangeFolder) {
    IoContext& io = host.io();
    SaveRequest request;
    if (fileType == QLatin1String("graphic")) {
        if (exchangeFolder.isEmpty())
            return {};
        request.path = QDir(exchangeFolder).filePath(QStringLiteral("garmintemp.shp"));
        request.fileType = fileType;
        request.shape =
            getFileInfo_UserShapeType(io, request.fileType, io.table.currentRecordType());
        if (request.shape.isEmpty())
            return {};
    } else {
        request = getFileInfo(io, QStringLiteral("shp"));
    }
    if (request.cancelled())
        return {};
    // Only file types ending in 'u' are unprojected; the graphic route's "graphic" ends in 'c', so
    // it always writes projected.
    const bool projected = !request.fileType.endsWith(QLatin1Char('u'));
    if (!Save_Shapefile(io, request.shape, projected, request.path, request.append))
        return {};
    return request.path;
}

} // namespace trekora::hosts
