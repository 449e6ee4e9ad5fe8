// The main window and its map host: File → Map Window, the host's presence
// in the title and the host menus, the live display of real-time tracking
// and the CEP plot.
#include "app/frmMain.h"

#include "app/DesktopHosts.h"
#include "app/MapWindowLink.h"
#include "app/QgisLink.h"
#include "app/frmDataFrameUnits.h"
#include "core/AppPaths.h"
#include "hosts/MapConnection.h"
#include "hosts/MapSendData.h"
#include "realtime/RealTimeOptions.h"

#include <QAction>

namespace trekora {

void frmMain::connectMap() {
    m_mapLink = std::make_unique<MapWindowLink>();
    m_qgisLink = std::make_unique<QgisLink>();
    m_mapConnection = std::make_unique<hosts::MapConnection>(
        m_desktop->bridgeHost(), AppPaths::dataFile(QStringLiteral("gpslimits")));
    connect(m_mapLink.get(), &MapWindowLink::presenceChanged, this, &frmMain::RefreshApplications);
    connect(m_menus.mnuMapWindow, &QAction::triggered, this, &frmMain::mnuMapWindow_Click);
    // START with "Show Graphics" ticked needs a map: the Map window opens
    // for it when no host is present.
    connect(m_menus.mnuStartRT, &QAction::triggered, this, [this] {
        if (!m_mapConnection->present() && realtime::RealTimeOptions::read().showGraphics)
            m_mapLink->open(m_options.interactive);
    });
    m_liveHosts.map = [this]() -> realtime::LiveMapDisplay* { return m_mapConnection->bridge(); };

    // Load From → Map and Save To → Map on the present host.
    const auto onBridge = [this](QAction* action, auto run) {
        connect(action, &QAction::triggered, this, [this, run] {
            if (hosts::CArcMap* bridge = mapBridge())
                run(*bridge);
        });
    };
    onBridge(m_menus.mnuArcMapLayerL, [](hosts::CArcMap& b) { b.Load_Layer(); });
    onBridge(m_menus.mnuArcMapGraphicL, [](hosts::CArcMap& b) { b.Load_Graphics(); });
    onBridge(m_menus.mnuArcMapGDBS, [](hosts::CArcMap& b) { b.Save_ToGeodatabase(); });
    onBridge(m_menus.mnuArcMapLayerS, [this](hosts::CArcMap& b) {
        hosts::ArcMap_SendData(*m_io, m_desktop->bridgeHost(), b, QStringLiteral("Shapefile"),
                               m_mapConnection->hostName());
    });
    onBridge(m_menus.mnuArcMapGraphicS, [this](hosts::CArcMap& b) {
        hosts::ArcMap_SendData(*m_io, m_desktop->bridgeHost(), b, QStringLiteral("graphic"),
                               m_mapConnection->hostName());
    });
}

void frmMain::followMapHost(HostPresence& hosts) {
    if (!m_mapConnection)
        return;
    // The Map window is the host whenever it is open; otherwise QGIS, when
    // the program's plugin answers there.
    hosts::MapHost* present = m_mapLink->host();
    if (!present)
        present = m_qgisLink->host();
    m_mapConnection->check(present);
    if (m_mapConnection->present()) {
        hosts.arcMap = true;
        hosts.mapHost = m_mapConnection->hostName();
    }
}

hosts::CArcMap* frmMain::mapBridge() const {
    return m_mapConnection ? m_mapConnection->bridge() : nullptr;
}

void frmMain::mnuMapWindow_Click() {
    m_mapLink->open();
}

void frmMain::plotCep(const tools::PlotCollection& plot) {
    if (hosts::CArcMap* bridge = mapBridge())
        bridge->PlotCEP(plot, [this] {
            frmDataFrameUnits dialog(this);
            return dialog.ask();
        });
}

} // namespace trekora
