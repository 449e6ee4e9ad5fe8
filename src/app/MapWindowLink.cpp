/*
 * Creates the Map window on first open, together with its MapWindowHost, and tracks whether the
 * window is present, announcing each change through presenceChanged.
 */
#include "app/MapWindowLink.h"

#include "app/MapWindowHost.h"
#include "app/frmMap.h"

namespace trekora {

MapWindowLink::MapWindowLink() = default;

MapWindowLink::~MapWindowLink() {
    // The host holds a reference to the window, so it is destroyed first.
    m_host.reset();
    // The QPointer is null if Qt already destroyed the window, and deleting null does nothing.
    delete m_window.data();
}

void MapWindowLink::open(bool visible) {
    if (!m_window) {
        // A top-level window of its own, beside the main window.
        m_window = new frmMap(nullptr);
        // Closing the map window must not end the application.
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        m_host = std::make_unique<MapWindowHost>(*m_window);
        connect(m_window, &frmMap::closed, this, &MapWindowLink::closed);
    }
    if (!m_present) {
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
    // The QPointer turns null once the window is destroyed, so a deleted window never counts as
    // present.
    return m_present && m_window;
}

hosts::MapHost* MapWindowLink::host() const {
    return present() ? m_host.get() : nullptr;
}

void MapWindowLink::closed() {
    if (!m_present)
        return;
    m_present = false;
    emit presenceChanged();
}

} // namespace trekora
