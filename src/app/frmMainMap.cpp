// The main window and its map host: File → Map Window, the host's presence
// in the title and the host menus, the live display of real-time tracking
// and the CEP plot.
#include "app/frmMain.h"

#include "app/DesktopHosts.h"
#include "app/MapWindowLink.h"
#include "app/RealTimeController.h"
#include "app/frmCalculateCEP.h"
#include "hosts/CArcMap.h"
#include "realtime/RealTimeOptions.h"

#include <QAction>

namespace trekora {

void frmMain::connectMap() {
    m_mapLink = std::make_unique<MapWindowLink>(this, m_desktop->bridgeHost());
    connect(m_mapLink.get(), &MapWindowLink::presenceChanged, this, &frmMain::RefreshApplications);
    connect(m_menus.mnuMapWindow, &QAction::triggered, this, &frmMain::mnuMapWindow_Click);
    // START with "Show Graphics" ticked needs a map: the Map window opens
    // for it when no host is present.
    connect(m_menus.mnuStartRT, &QAction::triggered, this, [this] {
        if (!m_hosts.arcMap && realtime::RealTimeOptions::read().showGraphics)
            m_mapLink->open(m_options.interactive);
    });
    m_liveHosts.map = [this]() -> realtime::LiveMapDisplay* { return m_mapLink->bridge(); };
}

void frmMain::addMapHost(HostPresence& hosts) const {
    if (m_mapLink && m_mapLink->present()) {
        hosts.arcMap = true;
        hosts.mapHost = QStringLiteral("Map");
    }
}

void frmMain::mnuMapWindow_Click() {
    m_mapLink->open();
}

} // namespace trekora
