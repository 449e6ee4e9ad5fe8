#include "app/QgisLink.h"

#include "hosts/QgisProtocol.h"

namespace trekora {

namespace {

// A hello that took longer than this means QGIS is busy or hung.
constexpr qint64 kSlowHelloMs = 250;
constexpr qint64 kPauseAfterSlowMs = 30000;

} // namespace

QgisLink::QgisLink() : m_host(hosts::qgis::socketName()) {}

hosts::MapHost* QgisLink::host() {
    if (m_host.channel().stillOpen())
        return &m_host;
    if (m_slowSince.isValid() && !m_slowSince.hasExpired(kPauseAfterSlowMs))
        return nullptr;
    QElapsedTimer attempt;
    attempt.start();
    const bool present = m_host.present();
    if (!present && attempt.elapsed() > kSlowHelloMs)
        m_slowSince.start();
    else
        m_slowSince.invalidate();
    return present ? &m_host : nullptr;
}

} // namespace trekora
