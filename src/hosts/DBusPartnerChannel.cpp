#include "hosts/DBusPartnerChannel.h"

#include "hosts/BusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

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
    return bus::kArcViewService;
}

} // namespace

DBusPartnerChannel::DBusPartnerChannel(QDBusConnection connection)
    : m_connection(std::move(connection)) {}

bool DBusPartnerChannel::present(Partner partner) {
    if (!m_connection.isConnected() || !m_connection.interface())
        return false;
    const QDBusReply<bool> owned =
        m_connection.interface()->isServiceRegistered(QString::fromLatin1(serviceOf(partner)));
    return owned.isValid() && owned.value();
}

bool DBusPartnerChannel::call(const char* service, const char* path, const char* method,
                              const QList<QVariant>& arguments) {
    if (!m_connection.isConnected())
        return false;
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(service), QString::fromLatin1(method));
    // A partner that is not running is not started for the call.
    message.setAutoStartService(false);
    message.setArguments(arguments);
    const QDBusMessage reply = m_connection.call(message, QDBus::Block, bus::kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool DBusPartnerChannel::execute(const QString& command) {
    return call(bus::kArcViewService, bus::kArcViewPath, bus::kArcViewMethod, {command});
}

bool DBusPartnerChannel::poke(const QString& item, const QString& text) {
    return call(bus::kLandviewService, bus::kLandviewPath, bus::kLandviewMethod, {item, text});
}

bool DBusPartnerChannel::addLayer(const QString& path, qint16 flags) {
    return call(bus::kArcExplorerService, bus::kArcExplorerPath, bus::kArcExplorerMethod,
                {path, QVariant::fromValue(flags)});
}

} // namespace trekora::hosts
