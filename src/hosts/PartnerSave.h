#pragma once

#include "hosts/BridgeHost.h"

#include <QString>

namespace trekora::hosts {

// Saves the table as a shapefile for a partner: "graphic" into the exchange
// folder's "garmintemp.shp" without asking, "shapefile" through the save
// dialog (projected shapefiles). The path written, or empty when the user
// cancelled or the save failed (the save routines say why).
QString saveTableForPartner(BridgeHost& host, const QString& fileType,
                            const QString& exchangeFolder);

} // namespace trekora::hosts
