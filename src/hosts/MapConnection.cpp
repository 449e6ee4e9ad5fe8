/*
 * Tracks which map host is present and owns the CArcMap bridge for it, which each check() call
 * creates, re-binds or destroys.
 */
#include "hosts/MapConnection.h"

namespace trekora::hosts {

MapConnection::MapConnection(BridgeHost& app, QString limitsFile)
    : m_app(app), m_limitsFile(std::move(limitsFile)) {}

MapConnection::~MapConnection() = default;

bool MapConnection::check(MapHost* present) {
    if (!present) {
        const bool changed = m_bridge != nullptr;
        m_bridge.reset();
        m_hostName.clear();
        return changed;
    }
    const QString name = present->hostName();
    if (!m_bridge) {
        m_bridge = std::make_unique<CArcMap>(*present, m_app);
        m_bridge->setLimitsFile(m_limitsFile);
        m_hostName = name;
        return true;
    }
    // A Refresh caused only by Check_Variables failing is not reported as a change; only a
    // different host object or a new name makes the result true.
    const bool switched = m_bridge->Get_WindowHandle() != present;
    if (switched || !m_bridge->Check_Variables())
        m_bridge->Refresh(present);
    const bool renamed = name != m_hostName;
    m_hostName = name;
    return switched || renamed;
}

QString MapConnection::hostName() const {
    return m_bridge ? m_hostName : QString();
}

QString MapConnection::titlePiece() const {
    return m_bridge ? QStringLiteral("/ ") + m_hostName + QLatin1Char(' ') : QString();
}

} // namespace trekora::hosts
