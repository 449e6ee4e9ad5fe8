#pragma once

#include "app/AppBridgeHost.h"
#include "app/HostPresence.h"
#include "hosts/DBusPartnerChannel.h"
#include "hosts/DesktopBridges.h"
#include "hosts/TrekoraService.h"

#include <memory>

namespace trekora {

class frmMain;

// The desktop partners of the main window: the bridges, the channel they
// use (the session bus), the program's own service and the menus they drive.
class DesktopHosts {
public:
    explicit DesktopHosts(frmMain& window);
    ~DesktopHosts();

    // The folder shared with the partners (empty when none could be made)
    // and the exchange shapefile in it.
    const QString& exchangeFolder() const { return m_folder; }
    const QString& exchangeShapefile() const { return m_exchangeShapefile; }

    // Offers the program's service; false when it could not be had (no
    // session bus, or another instance holds the name).
    bool startService();
    void stopService();

    // ArcView, Landview and ArcExplorer as present now (ArcMap left false).
    HostPresence presence();
    // Quiet mode's outcome, when Landview listens.
    void respond(bool result);
    // At exit: tells a listening Landview "END".
    void sayEnd();
    // A command text as if Landview had poked it.
    void command(const QString& text);

    hosts::DesktopBridges& bridges() { return *m_bridges; }
    hosts::TrekoraService& service() { return *m_service; }
    AppBridgeHost& bridgeHost() { return m_host; }

private:
    void connectMenus();

    frmMain& m_window;
    QString m_folder;
    QString m_exchangeShapefile;
    AppBridgeHost m_host;
    std::unique_ptr<hosts::DBusPartnerChannel> m_channel;
    std::unique_ptr<hosts::DesktopBridges> m_bridges;
    std::unique_ptr<hosts::TrekoraService> m_service;
};

} // namespace trekora
