#include "gps/transport/NmeaReplayTransport.h"

#include <algorithm>
#include <limits>

namespace trekora::gps {

namespace {

// After the last line the replay stays quiet this long (at the replay
// speed) before it reports its end, as a unit that falls silent would.
constexpr qint64 kEndQuietMs = 1000;

} // namespace

NmeaReplayTransport::NmeaReplayTransport(const DeviceAddress& address, qint32 baudRate,
                                         QObject* parent)
    : ByteTransport(parent), m_address(address), m_baudRate(baudRate), m_pacer(address.speed) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &NmeaReplayTransport::onDue);
}

bool NmeaReplayTransport::open() {
    if (isOpen())
        return true;
    if (!m_address.error.isEmpty()) {
        m_error = m_address.error;
        return false;
    }
    m_file.setFileName(m_address.path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error =
            QStringLiteral("%1 cannot be read: %2").arg(m_address.describe(), m_file.errorString());
        return false;
    }
    m_pacer.reset();
    m_ended = false;
    readAhead();
    m_timer.start(m_next.isEmpty() ? 0 : m_pacer.delayBefore(m_next));
    return true;
}

void NmeaReplayTransport::close() {
    m_timer.stop();
    m_next.clear();
    if (m_file.isOpen())
        m_file.close();
}

bool NmeaReplayTransport::setBaudRate(qint32 rate) {
    m_baudRate = rate; // a recording has no line speed to change
    return true;
}

void NmeaReplayTransport::readAhead() {
    m_next = m_file.atEnd() ? QByteArray() : m_file.readLine(kMaxChunk);
}

void NmeaReplayTransport::onDue() {
    if (m_ended) {
        finish();
        return;
    }
    // Lines due at the same moment go out together, a bounded number per
    // turn so that the program keeps answering during a fast replay.
    QByteArray out;
    qint64 wait = 0;
    for (int n = 0; n < kMaxBurstLines && !m_next.isEmpty() && wait == 0; ++n) {
        out += m_next;
        readAhead();
        wait = m_next.isEmpty() ? -1 : m_pacer.delayBefore(m_next);
    }
    if (m_next.isEmpty()) {
        m_ended = true;
        wait = static_cast<qint64>(kEndQuietMs / m_address.speed);
    }
    m_timer.start(static_cast<int>(std::min<qint64>(wait, std::numeric_limits<int>::max())));
    if (!out.isEmpty())
        emit received(out); // the receiver may close this transport
}

void NmeaReplayTransport::finish() {
    const QString reason = QStringLiteral("%1 has ended").arg(m_address.describe());
    close();
    m_error = reason;
    emit lost(reason);
}

} // namespace trekora::gps
