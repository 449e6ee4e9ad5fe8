/*
 * Bundles the three partner bridges and the Landview dispatcher behind the real-time partner
 * interface, and forwards each call to one bridge.
 */
#include "hosts/DesktopBridges.h"

namespace trekora::hosts {

// Members are built in declaration order, so m_landview exists before m_dispatcher takes it; the
// ArcView bridge takes the exchange path before the folder.
DesktopBridges::DesktopBridges(PartnerChannel& channel, BridgeHost& host,
                               const QString& exchangeFolder, const QString& exchangePath)
    : m_arcView(channel, host, exchangePath, exchangeFolder),
      m_landview(channel, host, exchangeFolder), m_arcExplorer(channel, host, exchangeFolder),
      m_dispatcher(m_landview, host) {}

bool DesktopBridges::arcviewPresent() {
    return m_arcView.Arcview_Exists(false);
}

void DesktopBridges::arcviewExecute(const QString& command) {
    // The live stream and the logging layer's news: posted, never waited for.
    m_arcView.execute(command, Delivery::Posted);
}

bool DesktopBridges::landviewPresent() {
    return m_landview.LV_Exists(false);
}

void DesktopBridges::landviewSendPosition(const QString& pointText) {
    m_landview.sendPosition(pointText);
}

void DesktopBridges::landviewStop() {
    m_landview.sendStop();
}

} // namespace trekora::hosts
