#include "gps/transport/NmeaReplayTransport.h"

#include <algorithm>
#include <cmath>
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
    m_clock.start();
    m_dueMs = 0;
    readAhead();
    if (!m_next.isEmpty())
        m_dueMs = m_pacer.delayBefore(m_next);
    schedule();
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

// Due times add up on one clock, so timer lateness and fractions of a
// millisecond do not accumulate: the replay keeps the log's pace on average.
void NmeaReplayTransport::schedule() {
    const double wait = m_dueMs - static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
    const double bounded =
        std::clamp(wait, 0.0, static_cast<double>(std::numeric_limits<int>::max()));
    m_timer.start(static_cast<int>(std::ceil(bounded)));
}

void NmeaReplayTransport::onDue() {
    if (m_ended) {
        finish();
        return;
    }
    // Lines that are due go out together, a bounded number per turn so that
    // the program keeps answering during a fast replay.
    const double now = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
    QByteArray out;
    for (int n = 0; n < kMaxBurstLines && !m_next.isEmpty() && m_dueMs <= now; ++n) {
        out += m_next;
        readAhead();
        if (!m_next.isEmpty())
            m_dueMs += m_pacer.delayBefore(m_next);
    }
    if (m_next.isEmpty()) {
        m_ended = true;
        m_dueMs = now + kEndQuietMs / m_address.speed;
    }
    schedule();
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
