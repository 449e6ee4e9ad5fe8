/*
 * Carries partner commands over a D-Bus connection. Each partner maps to a fixed bus service name,
 * and a service watcher keeps a per-partner flag recording whether that name has an owner. Every
 * command becomes a method call whose interface name equals the service name. Without a connection
 * at construction no watcher is made, and every call returns false.
 */
#include "hosts/DBusPartnerChannel.h"

#include "hosts/BusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace trekora::hosts {

namespace {

const char* serviceOf(Partner partner) {
    switch (partner) {
    case Partner::ArcView:
        return bus::kArcViewService;
    case Partner::Landview:
        return bus::kLandviewService;
    case Partner::ArcExplorer:
        return bus::kArcExplorerService;
    }
    // Reached only for a value outside the three enumerators; it falls back to the ArcView
    // service.
    return bus::kArcViewService;
}

// These are the partners the watcher follows and its callback searches; m_known is indexed by the
// same enum values.
constexpr Partner kPartners[] = {Partner::ArcView, Partner::Landview, Partner::ArcExplorer};

} // namespace

DBusPartnerChannel::DBusPartnerChannel(QDBusConnection connection)
    : m_connection(std::move(connection)) {
    if (!m_connection.isConnected())
        return;
    m_watcher = std::make_unique<QDBusServiceWatcher>();
    m_watcher->setConnection(m_connection);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    for (Partner partner : kPartners)
        m_watcher->addWatchedService(QString::fromLatin1(serviceOf(partner)));
    // The watcher is also the context object, so the connection ends when the owned watcher is
    // destroyed with the channel; an empty new owner means the name was released, which clears the
    // flag.
    QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, m_watcher.get(),
                     [this](const QString& service, const QString&, const QString& owner) {
                         for (Partner partner : kPartners)
                             if (service == QLatin1String(serviceOf(partner)))
                                 m_known[size_t(partner)] = !owner.isEmpty();
                     });
}

DBusPartnerChannel::~DBusPartnerChannel() = default;

bool DBusPartnerChannel::present(Partner partner) {
    // Only a positive answer is kept; an absent partner is asked about again on every call until
    // the bus or the watcher reports it present.
    bool& known = m_known[size_t(partner)];
    if (known)
        return true;
    if (!m_connection.isConnected() || !m_connection.interface())
        return false;
    const QDBusReply<bool> owned =
        m_connection.interface()->isServiceRegistered(QString::fromLatin1(serviceOf(partner)));
    // An invalid reply, such as a bus error, counts as absent.
    known = owned.isValid() && owned.value();
    return known;
}

bool DBusPartnerChannel::call(const char* service, const char* path, const char* method,
                              const QList<QVariant>& arguments, Delivery delivery) {
    if (!m_connection.isConnected())
        return false;
    // The interface name passed here is the service name itself.
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(service), QString::fromLatin1(method));
    // A partner that is not running is not started for the call.
    message.setAutoStartService(false);
    message.setArguments(arguments);
    // Sent without a reply expected; the bus keeps the order.
    if (delivery == Delivery::Posted)
        return m_connection.send(message);
    // The call blocks up to bus::kCallTimeoutMs; an error reply or a timeout yields a non-reply
    // message, and so false.
    const QDBusMessage reply = m_connection.call(message, QDBus::Block, bus::kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool DBusPartnerChannel::execute(const QString& command, Delivery delivery) {
    return call(bus::kArcViewService, bus::kArcViewPath, bus::kArcViewMethod, {command}, delivery);
}

bool DBusPartnerChannel::poke(const QString& item, const QString& text, Delivery delivery) {
    return call(bus::kLandviewService, bus::kLandviewPath, bus::kLandviewMethod, {item, text},
                delivery);
}

bool DBusPartnerChannel::addLayer(const QString& path, qint16 flags) {
    // The flags travel as a 16-bit integer, and adding a layer always waits for confirmation.
    return call(bus::kArcExplorerService, bus::kArcExplorerPath, bus::kArcExplorerMethod,
                {path, QVariant::fromValue(flags)}, Delivery::Confirmed);
}

} // namespace trekora::hosts
