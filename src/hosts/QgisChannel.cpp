/*
 * Runs the link to the QGIS plugin over a local socket. open connects, checks the peer's user and
 * trades a hello. call writes one compact JSON line with a fresh id, then reads lines through
 * readLine until the answer with that id arrives, all within one deadline. m_pending keeps bytes
 * read past the last newline between calls. Timeouts and hang-ups go through fail, which clears
 * socket and buffer before throwing.
 */
#include "hosts/QgisChannel.h"

#include "hosts/MapError.h"
#include "hosts/QgisProtocol.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace trekora::hosts {

namespace {

// The hello is answered at once by a plugin that runs; a QGIS that is busy
// counts as not present until the next check.
constexpr int kHelloWait = 2000;
// How long open waits for the socket to connect before giving up.
constexpr int kConnectWait = 1000;

} // namespace

QgisChannel::QgisChannel(QString socketName) : m_name(std::move(socketName)) {}

bool QgisChannel::isOpen() const {
    return m_socket.state() == QLocalSocket::ConnectedState;
}

bool QgisChannel::stillOpen() {
    if (!isOpen())
        return false;
    const int fd = static_cast<int>(m_socket.socketDescriptor());
    char byte = 0;
    // Peeks one byte without waiting or consuming it. Data waiting, or EAGAIN, means the peer is
    // still there; 0 (an orderly hang-up) or any other error closes the channel.
    const ssize_t peeked = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
        return true;
    close();
    return false;
}

void QgisChannel::close() {
    // abort drops the connection without flushing. The pending bytes go too, so a later connection
    // never reads the tail of an old answer.
    m_socket.abort();
    m_pending.clear();
}

void QgisChannel::setWaitLimit(Wait wait, int milliseconds) {
    m_limits[static_cast<int>(wait)] = milliseconds;
}

bool QgisChannel::peerIsThisUser() const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const int fd = static_cast<int>(m_socket.socketDescriptor());
    // Asks the kernel for the peer's credentials (SO_PEERCRED). An unconnected socket, a failed
    // query or another user's process all count as not this user.
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

bool QgisChannel::open() {
    if (isOpen())
        return true;
    close();
    m_socket.connectToServer(m_name);
    if (!m_socket.waitForConnected(kConnectWait) || !peerIsThisUser()) {
        close();
        return false;
    }
    const int usual = m_limits[0];
    // The hello runs under the Short limit capped at kHelloWait; min keeps a limit that is already
    // shorter. The usual limit is restored on both the success and the error path.
    m_limits[0] = std::min(usual, kHelloWait);
    try {
        const QJsonValue answer =
            call(QStringLiteral("hello"),
                 {{"client", QStringLiteral("Trekora")}, {"protocol", qgis::kProtocolVersion}});
        m_limits[0] = usual;
        if (!answer.isObject() ||
            answer[QLatin1String("protocol")].toInt() != qgis::kProtocolVersion) {
            close();
            return false;
        }
        m_qgisVersion = answer[QLatin1String("qgis")].toString();
        return true;
    } catch (const MapError&) {
        m_limits[0] = usual;
        close();
        return false;
    }
}

void QgisChannel::fail(const QString& description) {
    close();
    throw MapError(map_errors::kHostUnavailable, description, QStringLiteral("QGIS"));
}

std::optional<QByteArray> QgisChannel::readLine(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    qsizetype searched = 0;
    for (;;) {
        // The search starts where the last one ended, so bytes already checked are not scanned
        // again. With m_pending "ab\ncd", "ab" is returned and "cd" stays for the next call.
        const qsizetype end = m_pending.indexOf('\n', searched);
        if (end >= 0) {
            QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            return line;
        }
        searched = m_pending.size();
        // The cap applies only to text with no newline yet, so an endless line fails instead of
        // growing without bound.
        if (m_pending.size() > qgis::kMaxLine)
            fail(QStringLiteral("QGIS sent an answer that is too long"));
        if (m_socket.bytesAvailable() > 0) {
            m_pending += m_socket.readAll();
            continue;
        }
        if (m_socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return std::nullopt;
        m_socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
}

QJsonValue QgisChannel::call(const QString& op, const QJsonObject& args, Wait wait) {
    if (!isOpen())
        fail(QStringLiteral("QGIS is not available"));
    const qint64 id = m_nextId++;
    QByteArray line = QJsonDocument(QJsonObject{{"id", id}, {"op", op}, {"args", args}})
                          .toJson(QJsonDocument::Compact);
    // Compact JSON has no line breaks, so the added newline alone ends the request. An oversized
    // request throws without closing, leaving the channel usable.
    if (line.size() > qgis::kMaxLine)
        throw MapError(map_errors::kInvalidCall, QStringLiteral("The request is too large"),
                       QStringLiteral("QGIS"));
    line += '\n';
    m_socket.write(line);
    const int limit = m_limits[static_cast<int>(wait)];
    // One deadline covers sending and answering: with the Short 5000 ms, a write taking 1200 ms
    // leaves 3800 ms for the answer.
    const QDeadlineTimer deadline(limit);
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            fail(QStringLiteral("QGIS does not take the request"));
    }
    for (;;) {
        const std::optional<QByteArray> answer =
            readLine(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
        if (!answer)
            fail(isOpen() ? QStringLiteral("QGIS did not answer in time")
                          : QStringLiteral("QGIS closed the connection"));
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*answer, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            fail(QStringLiteral("QGIS sent an answer that is not JSON"));
        const QJsonObject object = document.object();
        // An answer to an earlier call that ran out of time.
        if (object[QLatin1String("id")].toInteger(-1) != id) {
            // A missing id reads as -1, which never matches because ids start at 1. An error with
            // a null id belongs to no call and closes the channel.
            if (object[QLatin1String("id")].isNull() && object.contains(QLatin1String("error")))
                fail(object[QLatin1String("error")][QLatin1String("description")].toString());
            continue;
        }
        if (object.contains(QLatin1String("error"))) {
            const QJsonValue e = object[QLatin1String("error")];
            // An error answer throws the plugin's number (kInvalidCall when it has none) but,
            // unlike fail, keeps the connection open.
            throw MapError(e[QLatin1String("number")].toInt(map_errors::kInvalidCall),
                           e[QLatin1String("description")].toString(), QStringLiteral("QGIS"));
        }
        return object[QLatin1String("result")];
    }
}

} // namespace trekora::hosts
