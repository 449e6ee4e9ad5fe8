#include "app/MapWindowLink.h"

#include "app/MapCepPlot.h"
#include "app/MapWindowHost.h"
#include "app/frmDataFrameUnits.h"
#include "app/frmMap.h"
#include "core/AppPaths.h"
#include "hosts/CArcMap.h"

namespace trekora {

MapWindowLink::MapWindowLink(QWidget* owner, hosts::BridgeHost& app) : m_owner(owner), m_app(app) {}

MapWindowLink::~MapWindowLink() {
    m_bridge.reset();
    m_host.reset();
    delete m_window.data();
}

void MapWindowLink::open(bool visible) {
    if (!m_window) {
        // A window of its own, kept apart from the main window's stacking.
        m_window = new frmMap(nullptr);
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        m_host = std::make_unique<MapWindowHost>(*m_window);
        connect(m_window, &frmMap::closed, this, &MapWindowLink::closed);
    }
    if (!m_present) {
        m_bridge = std::make_unique<hosts::CArcMap>(*m_host, m_app);
        m_bridge->setLimitsFile(AppPaths::dataFile(QStringLiteral("gpslimits")));
        m_present = true;
        emit presenceChanged();
    }
    if (visible) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}

frmMap* MapWindowLink::window() const {
    return m_window.data();
}

bool MapWindowLink::present() const {
    return m_present && m_window;
}

hosts::MapHost* MapWindowLink::host() const {
    return present() ? m_host.get() : nullptr;
}

hosts::CArcMap* MapWindowLink::bridge() const {
    return present() ? m_bridge.get() : nullptr;
}

void MapWindowLink::plotCep(const tools::PlotCollection& plot) {
    if (!present())
        return;
    PlotCEP(*m_host, plot, [this] {
        frmDataFrameUnits dialog(m_owner);
        return dialog.ask();
    });
}

void MapWindowLink::closed() {
    if (!m_present)
        return;
    m_present = false;
    m_bridge.reset();
    emit presenceChanged();
}

} // namespace trekora
