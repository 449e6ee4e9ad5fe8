#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace trekora::hosts {

// The program's own service on the desktop message channel:
// net.trekora.Trekora, object /frmshape, interface net.trekora.Trekora.
// Poke(item, text) with item "FromDDE" hands a command text to the command
// handler, after the call has been answered (a partner that waits for its
// call's reply is never waited for in turn). The read-only property
// ExchangeFolder names the folder shared with the partners.
class TrekoraService : public QObject {
    Q_OBJECT
public:
    using CommandHandler = std::function<void(const QString& text)>;

    TrekoraService(QString exchangeFolder, CommandHandler handler, QObject* parent = nullptr);
    ~TrekoraService() override;

    // Takes the service name and exports /frmshape on `connection`; false when
    // the bus is not there or another program holds the name.
    bool start(QDBusConnection connection);
    void stop();
    bool running() const { return m_running; }

    QString exchangeFolder() const { return m_exchangeFolder; }
    // A poke from the channel (also what tests call directly).
    void poke(const QString& item, const QString& text);

private:
    QString m_exchangeFolder;
    CommandHandler m_handler;
    QDBusConnection m_connection;
    bool m_running = false;
};

// The D-Bus face of TrekoraService.
class TrekoraServiceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.trekora.Trekora")
    Q_PROPERTY(QString ExchangeFolder READ ExchangeFolder)
public:
    explicit TrekoraServiceAdaptor(TrekoraService* service);
    QString ExchangeFolder() const;

public slots:
    void Poke(const QString& item, const QString& text);

private:
    TrekoraService* m_service;
};

} // namespace trekora::hosts
