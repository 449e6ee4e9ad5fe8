#pragma once

#include "hosts/PartnerChannel.h"

#include <QDBusConnection>
#include <array>
#include <memory>

class QDBusServiceWatcher;

namespace trekora::hosts {

// The partner channel on a D-Bus connection (the session bus in the
// program). Confirmed calls wait for the partner's reply at most
// bus::kCallTimeoutMs, without letting other events run; posted ones are
// sent without waiting. Either way texts arrive in the order sent.
//
// Presence: the bus tells the channel when a partner's name gains or loses
// its owner, so a partner known to be there costs no question to the bus;
// one not known to be there is asked about every time.
class DBusPartnerChannel : public PartnerChannel {
public:
    explicit DBusPartnerChannel(QDBusConnection connection);
    ~DBusPartnerChannel() override;

    bool present(Partner partner) override;
    bool execute(const QString& command, Delivery delivery) override;
    bool poke(const QString& item, const QString& text, Delivery delivery) override;
    bool addLayer(const QString& path, qint16 flags) override;

private:
    bool call(const char* service, const char* path, const char* method,
              const QList<QVariant>& arguments, Delivery delivery);

    QDBusConnection m_connection;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    std::array<bool, 3> m_known{};
};

} // namespace trekora::hosts
