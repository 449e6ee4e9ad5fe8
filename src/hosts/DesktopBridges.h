#pragma once

#include "hosts/ArcExplorerBridge.h"
#include "hosts/ArcViewBridge.h"
#include "hosts/LandviewBridge.h"
#include "hosts/LandviewDispatcher.h"
#include "realtime/RealTimeHosts.h"

namespace trekora::hosts {

// The three desktop partners together, as the main window and the real-time
// intake use them. Presence is asked anew every time; nothing is cached here.
class DesktopBridges : public realtime::DesktopPartners {
public:
    // `exchangeFolder`: the folder shared with the partners; `exchangePath`:
    // the exchange shapefile in it.
    DesktopBridges(PartnerChannel& channel, BridgeHost& host, const QString& exchangeFolder,
                   const QString& exchangePath);

    ArcViewBridge& arcView() { return m_arcView; }
    LandviewBridge& landview() { return m_landview; }
    ArcExplorerBridge& arcExplorer() { return m_arcExplorer; }
    LandviewDispatcher& dispatcher() { return m_dispatcher; }

    // realtime::DesktopPartners
    bool arcviewPresent() override;
    void arcviewExecute(const QString& command) override;
    bool landviewPresent() override;
    void landviewSendPosition(const QString& pointText) override;
    void landviewStop() override;

private:
    ArcViewBridge m_arcView;
    LandviewBridge m_landview;
    ArcExplorerBridge m_arcExplorer;
    LandviewDispatcher m_dispatcher;
};

} // namespace trekora::hosts
