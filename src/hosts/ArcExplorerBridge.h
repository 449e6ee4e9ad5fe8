#pragma once

#include "hosts/BridgeHost.h"
#include "hosts/PartnerChannel.h"

namespace trekora::hosts {

// ArcExplorer: it takes shapefiles as layers. It counts as running when its
// service is on the channel (the program's own service, whatever its window
// title says, never does).
class ArcExplorerBridge {
public:
    ArcExplorerBridge(PartnerChannel& channel, BridgeHost& host, QString exchangeFolder);

    bool ArcExplorer_Exists(bool showMessage = false);
    void ArcExplorer_SendData(const QString& fileType);

private:
    PartnerChannel& m_channel;
    BridgeHost& m_host;
    QString m_exchangeFolder;
};

} // namespace trekora::hosts
