/*
 * Sends the table to ArcExplorer as a layer: the table is saved for the partner in the exchange
 * folder, then added through the channel; nothing is said to the user when ArcExplorer is absent,
 * the save yields no path or the layer is refused.
 */
#include "hosts/ArcExplorerBridge.h"

#include "hosts/PartnerSave.h"

namespace trekora::hosts {

ArcExplorerBridge::ArcExplorerBridge(PartnerChannel& channel, BridgeHost& host,
                                     QString exchangeFolder)
    : m_channel(channel), m_host(host), m_exchangeFolder(std::move(exchangeFolder)) {}

bool ArcExplorerBridge::ArcExplorer_Exists(bool) {
    return m_channel.present(Partner::ArcExplorer);
}

void ArcExplorerBridge::ArcExplorer_SendData(const QString& fileType) {
    if (!ArcExplorer_Exists())
        return;
    const QString path = saveTableForPartner(m_host, fileType, m_exchangeFolder);
    if (path.isEmpty())
        return;
    if (!m_channel.addLayer(path, 0))
        return;
    m_host.setStaysOnTop(false);
    m_host.setMessage(QStringLiteral("Sent information to ArcExplorer"));
}

} // namespace trekora::hosts
