/*
 * Gives the main window its desktop partners. The constructor picks the exchange shapefile's path,
 * opens a partner channel on the session bus and builds the bridges on that channel with the
 * window's bridge host. It then creates the program's service, whose command texts are passed to
 * the bridges' dispatcher, and wires the partner menus to the bridges. The channel must exist
 * before the bridges, and the bridges before any command or menu handler runs. Every menu action
 * and every command ends by refreshing the window's table.
 */
#include "app/DesktopHosts.h"

#include "app/frmMain.h"
#include "core/AppPaths.h"
#include "hosts/ExchangeFolder.h"

#include <QAction>
#include <QDir>

namespace trekora {

DesktopHosts::DesktopHosts(frmMain& window)
    : m_window(window), m_folder(hosts::ExchangeFolder::path()), m_host(window) {
    // Without a private exchange folder the partners get nothing from the
    // program; its own scratch files still have a home.
    const QString folder = m_folder.isEmpty() ? AppPaths::privateTempDir() : m_folder;
    // When there is no exchange folder, m_folder stays empty and is passed on empty, but the
    // shapefile path still points into the private temp dir.
    m_exchangeShapefile = QDir(folder).filePath(QStringLiteral("trekora.shp"));
    m_channel = std::make_unique<hosts::DBusPartnerChannel>(QDBusConnection::sessionBus());
    m_bridges =
        std::make_unique<hosts::DesktopBridges>(*m_channel, m_host, m_folder, m_exchangeShapefile);
    m_service = std::make_unique<hosts::TrekoraService>(
        m_folder, [this](const QString& text) { command(text); });
    connectMenus();
}

DesktopHosts::~DesktopHosts() {
    // The service's callback reaches the bridges through this object, so the service is stopped
    // before any member is destroyed.
    stopService();
}

bool DesktopHosts::startService() {
    return m_service->start(QDBusConnection::sessionBus());
}

void DesktopHosts::stopService() {
    m_service->stop();
}

HostPresence DesktopHosts::presence() {
    // Only these three fields are set here; any other field keeps the value HostPresence gives it
    // by default.
    HostPresence present;
    present.arcView = m_bridges->arcView().Arcview_Exists(false);
    present.landview = m_bridges->landview().LV_Exists(false);
    present.arcExplorer = m_bridges->arcExplorer().ArcExplorer_Exists(false);
    return present;
}

void DesktopHosts::respond(bool result) {
    // When the Landview bridge reports no Landview, the result is dropped without being sent.
    if (m_bridges->landview().LV_Exists(false))
        m_bridges->landview().sendResponse(result);
}

void DesktopHosts::sayEnd() {
    if (m_bridges->landview().LV_Exists(false))
        m_bridges->landview().sendEnd();
}

void DesktopHosts::command(const QString& text) {
    m_bridges->dispatcher().FromDDE_Change(text);
    // Rows the command changed show at once, just as they do after a menu action.
    m_window.refreshTable();
}

void DesktopHosts::connectMenus() {
    const MainMenus& m = m_window.menus();
    hosts::ArcViewBridge& arcView = m_bridges->arcView();
    hosts::LandviewBridge& landview = m_bridges->landview();
    frmMain* w = &m_window;
    // Each menu handler runs and then the table is refreshed. The connection's context is the
    // window, so it ends when the window is destroyed. The handlers hold references into
    // m_bridges, so they depend on this object living as long as the actions can fire.
    auto on = [w](QAction* action, auto handler) {
        QObject::connect(action, &QAction::triggered, w, [w, handler] {
            handler();
            w->refreshTable();
        });
    };
    on(m.mnuAVTheme, [&arcView] { arcView.Arcview_GetData(QStringLiteral("Shapefile")); });
    on(m.mnuAVGraphic, [&arcView] { arcView.Arcview_GetData(QStringLiteral("Graphic")); });
    on(m.mnuShapefile, [&arcView] { arcView.Arcview_SendData(QStringLiteral("shapefile")); });
    on(m.mnuGraphic, [&arcView] { arcView.Arcview_SendData(QStringLiteral("graphic")); });
    hosts::ArcExplorerBridge& arcExplorer = m_bridges->arcExplorer();
    on(m.mnuShapefileAE,
       [&arcExplorer] { arcExplorer.ArcExplorer_SendData(QStringLiteral("shapefile")); });
    on(m.mnuLVCurrentL, [&landview] { landview.loadCurrentLocation(); });
    on(m.mnuLVUserListL, [&landview] { landview.loadUserList(); });
    on(m.mnuLVMeasureL, [&landview] { landview.loadMeasureTool(); });
    on(m.mnuLVLayerL, [&landview] { landview.loadLayer(); });
    on(m.mnuLVCurrentS, [&landview] { landview.saveCurrentLocation(); });
    on(m.mnuLVUserListS, [&landview] { landview.saveUserList(); });
    // The flag chooses what is saved: false saves the measure tool as a line, true (the next line)
    // as a polygon.
    on(m.mnuLVLineS, [&landview] { landview.saveMeasureTool(false); });
    on(m.mnuLVPolygonS, [&landview] { landview.saveMeasureTool(true); });
    on(m.mnuLVLayerS, [&landview] { landview.saveLayer(); });
}

} // namespace trekora
