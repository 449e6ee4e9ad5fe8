#include "gps/transport/GpsdTransport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gps.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trekora::gps {

namespace {

constexpr int kMessageSize = 8192;
// Unreadable messages in a row after which the daemon is given up.
constexpr int kMaxUnreadable = 3;

int socketOf(const gps_data_t& data) {
    return static_cast<int>(data.gps_fd);
}

// One non-blocking connection attempt to `address`, waiting at most
// `timeoutMs`; 0 on success, else the errno value.
int tryConnect(const addrinfo& address, int timeoutMs) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0)
        return errno;
    int result = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        result = errno;
        if (result == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, timeoutMs);
            socklen_t length = sizeof result;
            if (ready <= 0)
                result = ready == 0 ? ETIMEDOUT : errno;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
                result = errno;
        }
    }
    ::close(fd);
    return result;
}

} // namespace

GpsdTransport::GpsdTransport(const DeviceAddress& address, qint32 baudRate, QObject* parent)
    : ByteTransport(parent), m_address(address), m_baudRate(baudRate) {}

GpsdTransport::~GpsdTransport() {
    close();
}

bool GpsdTransport::isOpen() const {
    return m_data != nullptr;
}

bool GpsdTransport::setBaudRate(qint32 rate) {
    m_baudRate = rate; // gpsd sets the receiver's line speed itself
    return true;
}

// libgps connects with a blocking call, which could hold the program for
// minutes on an unreachable host; a bounded attempt of our own comes first.
bool GpsdTransport::reachable(QString* why) const {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = m_address.host.toUtf8();
    const QByteArray port = QByteArray::number(m_address.port);
    const int lookup = ::getaddrinfo(host.constData(), port.constData(), &hints, &found);
    if (lookup != 0) {
        *why = QString::fromLocal8Bit(::gai_strerror(lookup));
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    int error = ENOTCONN;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int left = kConnectTimeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0)
            break;
        error = tryConnect(*a, left);
        if (error == 0)
            break;
    }
    ::freeaddrinfo(found);
    if (error != 0)
        *why = QString::fromLocal8Bit(std::strerror(error));
    return error == 0;
}

bool GpsdTransport::open() {
    if (isOpen())
        return true;
    if (!m_address.error.isEmpty()) {
        m_error = m_address.error;
        return false;
    }
    QString why;
    if (!reachable(&why)) {
        m_error = QStringLiteral("No gpsd answers at %1:%2 (%3)")
                      .arg(m_address.host)
                      .arg(m_address.port)
                      .arg(why);
        return false;
    }
    auto data = std::make_unique<gps_data_t>();
    const QByteArray host = m_address.host.toUtf8();
    const QByteArray port = QByteArray::number(m_address.port);
    if (::gps_open(host.constData(), port.constData(), data.get()) != 0) {
        m_error = QStringLiteral("No gpsd answers at %1:%2 (%3)")
                      .arg(m_address.host)
                      .arg(m_address.port)
                      .arg(QString::fromLocal8Bit(::gps_errstr(errno)));
        return false;
    }
    const int fd = socketOf(*data);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (::gps_stream(data.get(), WATCH_ENABLE | WATCH_NMEA, nullptr) != 0) {
        m_error = QStringLiteral("gpsd at %1:%2 refused to relay NMEA sentences")
                      .arg(m_address.host)
                      .arg(m_address.port);
        ::gps_close(data.get());
        return false;
    }
    m_data = std::move(data);
    m_message = QByteArray(kMessageSize, '\0');
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &GpsdTransport::onReadable);
    m_error.clear();
    return true;
}

void GpsdTransport::close() {
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_data) {
        // Closing the socket ends the watch; a goodbye written to a daemon
        // that is already gone would raise SIGPIPE.
        ::gps_close(m_data.get());
        m_data.reset();
    }
}

bool GpsdTransport::peerClosed() const {
    char byte = 0;
    const ssize_t n = ::recv(socketOf(*m_data), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void GpsdTransport::onReadable() {
    if (!m_data)
        return;
    // gpsd's own messages (JSON objects) tell libgps about the daemon; the
    // sentences are what a receiver in NMEA mode would have sent us.
    QByteArray out;
    QString problem;
    int status = 0;
    int failures = 0;
    for (int n = 0; n < kMaxLinesPerTurn; ++n) {
        status = ::gps_read(m_data.get(), m_message.data(), kMessageSize);
        if (status == 0)
            break;
        if (status < 0) {
            // libgps says the same for a closed socket, a message it could
            // not unpack and a message too long for its buffer; only the
            // first two clear themselves.
            if (peerClosed()) {
                problem = QStringLiteral("closed the connection");
                break;
            }
            if (++failures >= kMaxUnreadable) {
                problem = QStringLiteral("sent messages that cannot be read");
                break;
            }
            continue;
        }
        failures = 0;
        const char* line = m_message.constData();
        if (line[0] != '$')
            continue;
        QByteArray sentence(line, static_cast<qsizetype>(::strnlen(line, kMessageSize)));
        while (sentence.endsWith('\r'))
            sentence.chop(1);
        out += sentence;
        out += "\r\n";
    }
    if (problem.isEmpty() && status == 0 && out.isEmpty() && peerClosed())
        problem = QStringLiteral("closed the connection");
    QPointer<GpsdTransport> self(this);
    if (!out.isEmpty())
        emit received(out);
    if (!self || !m_data)
        return;
    if (!problem.isEmpty()) {
        lose(QStringLiteral("gpsd at %1:%2 %3")
                 .arg(m_address.host)
                 .arg(m_address.port)
                 .arg(problem));
    } else if (status != 0) {
        // More lines wait in libgps's buffer, where the notifier cannot see
        // them: take them on the next turn.
        QTimer::singleShot(0, this, &GpsdTransport::onReadable);
    }
}

void GpsdTransport::lose(const QString& reason) {
    close();
    m_error = reason;
    emit lost(reason);
}

} // namespace trekora::gps
