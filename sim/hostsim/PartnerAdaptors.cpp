/*
 * Gives each partner role its D-Bus interface by exposing one slot per role. Each slot only
 * forwards its arguments to the matching HostSimulator method, which does all the printing and
 * answering.
 */
#include "PartnerAdaptors.h"

#include "HostSimulator.h"

namespace trekora::hostsim {

ArcViewAdaptor::ArcViewAdaptor(QObject* object, HostSimulator& simulator)
    : QDBusAbstractAdaptor(object), m_simulator(simulator) {}

void ArcViewAdaptor::Execute(const QString& text) {
    m_simulator.arcViewExecute(text);
}

LandviewAdaptor::LandviewAdaptor(QObject* object, HostSimulator& simulator)
    : QDBusAbstractAdaptor(object), m_simulator(simulator) {}

void LandviewAdaptor::Poke(const QString& item, const QString& text) {
    m_simulator.landviewPoke(item, text);
}

ArcExplorerAdaptor::ArcExplorerAdaptor(QObject* object, HostSimulator& simulator)
    : QDBusAbstractAdaptor(object), m_simulator(simulator) {}

void ArcExplorerAdaptor::Add(const QString& path, qint16 flags) {
    m_simulator.arcExplorerAdd(path, flags);
}

} // namespace trekora::hostsim
