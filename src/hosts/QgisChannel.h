#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocalSocket>
#include <QString>
#include <optional>

namespace trekora::hosts {

// The connection to the program's QGIS plugin: one JSON line out, one JSON
// line back, waiting a bounded time for each answer (the program has one
// thread; QGIS is another process). The socket is the plugin's only when
// its owner is this user and the plugin answers the hello with the same
// protocol version. A call that gets no answer, or finds QGIS gone, throws
// MapError kHostUnavailable and leaves the channel closed; an answer with an
// error throws that error.
class QgisChannel {
public:
    // How long an answer may take: ordinary calls, calls that write or read
    // whole feature classes, and the dialogs the user answers in QGIS.
    enum class Wait { Short, Long, User };

    explicit QgisChannel(QString socketName);

    // Connects and says hello; false when no compatible plugin answers.
    bool open();
    bool isOpen() const;
    // Whether the connection is open and QGIS has not hung up since the
    // last call. The socket's own state only learns of a hang-up when the
    // event loop runs, so this asks the socket itself; a hung-up
    // connection is closed.
    bool stillOpen();
    void close();

    QJsonValue call(const QString& op, const QJsonObject& args = {}, Wait wait = Wait::Short);

    // The milliseconds each kind of wait allows (tests shorten them).
    void setWaitLimit(Wait wait, int milliseconds);
    // The QGIS version the hello named.
    const QString& qgisVersion() const { return m_qgisVersion; }

private:
    bool peerIsThisUser() const;
    std::optional<QByteArray> readLine(int milliseconds);
    [[noreturn]] void fail(const QString& description);

    QString m_name;
    QLocalSocket m_socket;
    QByteArray m_pending;
    qint64 m_nextId = 1;
    QString m_qgisVersion;
    int m_limits[3] = {5000, 120000, 1800000};
};

} // namespace trekora::hosts
