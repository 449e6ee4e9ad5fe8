#pragma once

#include "hosts/PartnerChannel.h"

#include <QDBusConnection>

namespace trekora::hosts {

// The partner channel on a D-Bus connection (the session bus in the
// program). Calls wait for the partner's reply at most bus::kCallTimeoutMs,
// without letting other events run, so texts arrive in the order sent.
class DBusPartnerChannel : public PartnerChannel {
public:
    explicit DBusPartnerChannel(QDBusConnection connection);

    bool present(Partner partner) override;
    bool execute(const QString& command) override;
    bool poke(const QString& item, const QString& text) override;
    bool addLayer(const QString& path, qint16 flags) override;

private:
    bool call(const char* service, const char* path, const char* method,
              const QList<QVariant>& arguments);

    QDBusConnection m_connection;
};

} // namespace trekora::hosts
