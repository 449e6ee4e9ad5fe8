#include "gps/link/SerialLink.h"

#include "gps/protocol/PacketIds.h"

#include <QPointer>

namespace trekora::gps {

SerialLink::SerialLink(std::unique_ptr<ByteTransport> transport, QObject* parent)
    : PacketLink(parent), m_transport(std::move(transport)), m_decoder(*this) {
    m_transport->setParent(nullptr);
    m_ackTimer.setSingleShot(true);
    connect(&m_ackTimer, &QTimer::timeout, this, &SerialLink::onAckTimeout);
    m_deliverTimer.setSingleShot(true);
    m_deliverTimer.setInterval(0);
    connect(&m_deliverTimer, &QTimer::timeout, this, &SerialLink::deliverIncoming);
    connect(m_transport.get(), &ByteTransport::received, this, &SerialLink::onBytes);
    connect(m_transport.get(), &ByteTransport::lost, this, [this](const QString& reason) {
        m_ackTimer.stop();
        m_inFlight = false;
        m_queue.clear();
        emit lost(reason);
    });
}

SerialLink::~SerialLink() {
    m_transport->disconnect(this);
}

bool SerialLink::open() {
    m_decoder.reset();
    m_incoming.clear();
    return m_transport->open();
}

void SerialLink::close() {
    m_incoming.clear();
    m_deliverTimer.stop();
    m_ackTimer.stop();
    m_inFlight = false;
    m_queue.clear();
    m_transport->close();
}

bool SerialLink::isOpen() const {
    return m_transport->isOpen();
}

QString SerialLink::errorText() const {
    return m_transport->errorText();
}

void SerialLink::send(const Packet& packet) {
    if (!m_transport->takesCommands())
        return; // nobody would acknowledge it
    m_queue.enqueue(packet);
    sendNext();
}

void SerialLink::clearPending() {
    m_queue.clear();
}

void SerialLink::sendNext() {
    if (m_inFlight || m_queue.isEmpty() || !isOpen())
        return;
    m_current = m_queue.dequeue();
    m_inFlight = true;
    m_attempts = 0;
    m_naks = 0;
    transmitInFlight();
}

void SerialLink::transmitInFlight() {
    ++m_attempts;
    m_transport->write(encodeFrame(static_cast<std::uint8_t>(m_current.id), m_current.data));
    m_ackTimer.start(m_ackTimeoutMs);
}

void SerialLink::onAckTimeout() {
    if (!m_inFlight)
        return;
    if (m_attempts <= m_retries) {
        transmitInFlight();
        return;
    }
    m_inFlight = false;
    const Packet failed = m_current;
    emit sendFailed(m_naks > 0 ? SendFailure::Rejected : SendFailure::NotAcknowledged, failed);
    sendNext();
}

void SerialLink::finishInFlight() {
    m_ackTimer.stop();
    m_inFlight = false;
}

// The decoder only collects; what it found is handled on the next turn of
// the event loop, outside the port's read notification. A handler may let
// events run (a message box, a request that waits for its answer): the port
// then goes on reading, bytes arriving meanwhile are decoded from a clean
// state, never in the middle of the frame being handled, and everything
// found is handled in the order it arrived.
void SerialLink::onBytes(const QByteArray& bytes) {
    m_decoder.feed(bytes);
    if (!m_incoming.isEmpty() && !m_deliverTimer.isActive())
        m_deliverTimer.start();
}

void SerialLink::deliverIncoming() {
    const QPointer<SerialLink> self(this);
    while (self && !m_incoming.isEmpty()) {
        const Incoming item = m_incoming.dequeue();
        // Should this item's handler run a nested event loop, the items
        // after it are handled (and acknowledged) from there.
        if (!m_incoming.isEmpty() && !m_deliverTimer.isActive())
            m_deliverTimer.start();
        switch (item.kind) {
        case Incoming::Kind::Packet:
            handlePacket(item.id, item.bytes);
            break;
        case Incoming::Kind::Line:
            handleLine(item.bytes);
            break;
        case Incoming::Kind::FrameError:
            handleFrameError(item.error, item.id);
            break;
        }
    }
}

void SerialLink::onPacket(std::uint8_t id, QByteArrayView data) {
    m_incoming.enqueue(Incoming{Incoming::Kind::Packet, id, data.toByteArray()});
}

void SerialLink::onLine(QByteArrayView line) {
    m_incoming.enqueue(Incoming{Incoming::Kind::Line, 0, line.toByteArray()});
}

void SerialLink::onFrameError(FrameError error, std::uint8_t id) {
    m_incoming.enqueue(Incoming{Incoming::Kind::FrameError, id, {}, error});
}

void SerialLink::handlePacket(std::uint8_t id, const QByteArray& data) {
    if (!isOpen())
        return;
    if (id == pid::Ack) {
        // The acknowledged kind is a u16, or one byte on some old units.
        const auto kind = data.isEmpty() ? static_cast<std::uint8_t>(m_current.id)
                                         : static_cast<std::uint8_t>(data[0]);
        if (!m_inFlight || kind != static_cast<std::uint8_t>(m_current.id))
            return; // a late duplicate of an earlier answer
        finishInFlight();
        emit acknowledged(kind);
        sendNext();
        if (!m_inFlight && m_queue.isEmpty())
            emit idle();
        return;
    }
    if (id == pid::Nak) {
        if (!m_inFlight)
            return;
        ++m_naks;
        m_ackTimer.stop();
        if (m_attempts <= m_retries) {
            transmitInFlight();
            return;
        }
        m_inFlight = false;
        const Packet failed = m_current;
        emit sendFailed(SendFailure::Rejected, failed);
        sendNext();
        return;
    }
    sendControl(pid::Ack, id);
    emit packetReceived(Packet{id, data});
}

void SerialLink::handleLine(const QByteArray& line) {
    if (isOpen())
        emit lineReceived(line);
}

void SerialLink::handleFrameError(FrameError error, std::uint8_t id) {
    // A damaged frame is asked for again; the sender repeats it on the NAK.
    if (error == FrameError::BadChecksum && isOpen() && id != pid::Ack && id != pid::Nak)
        sendControl(pid::Nak, id);
}

void SerialLink::sendControl(std::uint8_t id, std::uint8_t kind) {
    const char data[2] = {char(kind), 0};
    m_transport->write(encodeFrame(id, QByteArrayView(data, 2)));
}

} // namespace trekora::gps
