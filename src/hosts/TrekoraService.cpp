/*
 * Runs the program's D-Bus service. The constructor attaches the adaptor that exports
 * ExchangeFolder and Poke; start registers the object and then the service name, and stop undoes
 * both. Pokes are filtered and then queued to the handler on the event loop. The running flag
 * makes stop do nothing when nothing was registered.
 */
#include "hosts/TrekoraService.h"

#include "hosts/BusNames.h"

#include <QDBusConnectionInterface>
#include <QTimer>

namespace trekora::hosts {

TrekoraService::TrekoraService(QString exchangeFolder, CommandHandler handler, QObject* parent)
    : QObject(parent), m_exchangeFolder(std::move(exchangeFolder)), m_handler(std::move(handler)),
      m_connection(QString()) {
    // The adaptor is created as a child of this object, so it is destroyed with the service.
    new TrekoraServiceAdaptor(this);
}

TrekoraService::~TrekoraService() {
    stop();
}

bool TrekoraService::start(QDBusConnection connection) {
    // Calling start again first releases any earlier registration.
    stop();
    if (!connection.isConnected())
        return false;
    if (!connection.registerObject(QString::fromLatin1(bus::kTrekoraPath), this,
                                   QDBusConnection::ExportAdaptors))
        return false;
    if (!connection.registerService(QString::fromLatin1(bus::kTrekoraService))) {
        // When the name is taken, the object registration is undone so the connection is left as
        // it was.
        connection.unregisterObject(QString::fromLatin1(bus::kTrekoraPath));
        return false;
    }
    m_connection = connection;
    m_running = true;
    return true;
}

void TrekoraService::stop() {
    if (!m_running)
        return;
    m_connection.unregisterService(QString::fromLatin1(bus::kTrekoraService));
    m_connection.unregisterObject(QString::fromLatin1(bus::kTrekoraPath));
    m_running = false;
}

void TrekoraService::poke(const QString& item, const QString& text) {
    // Pokes with another item, with text longer than bus::kMaxTextLength, or with no handler set
    // are dropped without an error.
    if (item != QLatin1String(bus::kCommandItem) || text.size() > bus::kMaxTextLength || !m_handler)
        return;
    // After the reply has gone out, in the order the pokes came.
    QTimer::singleShot(0, this, [this, text] {
        // The handler is checked again when the queued call runs. The timer is bound to this, so a
        // pending call is dropped if the service is destroyed first.
        if (m_handler)
            m_handler(text);
    });
}

TrekoraServiceAdaptor::TrekoraServiceAdaptor(TrekoraService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString TrekoraServiceAdaptor::ExchangeFolder() const {
    return m_service->exchangeFolder();
}

void TrekoraServiceAdaptor::Poke(const QString& item, const QString& text) {
    m_service->poke(item, text);
}

} // namespace trekora::hosts
