#pragma once

#include "gps/transport/ByteTransport.h"
#include "gps/transport/DeviceAddress.h"
#include "gps/transport/NmeaReplayPacer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace trekora::gps {

// A recorded NMEA log played back as a receiver in NMEA mode would send it,
// at the log's own pace (NmeaReplayPacer) or faster. The file is read a line
// at a time, so a log of any size plays in the memory of one line; a line
// longer than kMaxChunk goes out in pieces. Lines go out as they stand, bad
// ones included: the link copes with whatever a receiver sends. What the
// host writes is not for a recording and is dropped.
//
// When the log has played to its end the transport reports itself lost, so
// the link's problem handling tells the user; opening it again plays it from
// the start.
class NmeaReplayTransport : public ByteTransport {
    Q_OBJECT
public:
    static constexpr qint64 kMaxChunk = 16 * 1024;
    // Lines handed on in one turn of the event loop when they are due at once.
    static constexpr int kMaxBurstLines = 64;

    NmeaReplayTransport(const DeviceAddress& address, qint32 baudRate, QObject* parent = nullptr);

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_file.isOpen(); }
    void write(const QByteArray&) override {}
    bool setBaudRate(qint32 rate) override;
    qint32 baudRate() const override { return m_baudRate; }
    QString errorText() const override { return m_error; }
    bool takesCommands() const override { return false; }

private:
    void readAhead();
    void onDue();
    void schedule();
    void finish();

    DeviceAddress m_address;
    qint32 m_baudRate;
    QFile m_file;
    NmeaReplayPacer m_pacer;
    QTimer m_timer;
    QElapsedTimer m_clock; // since the replay started
    double m_dueMs = 0;    // when m_next is due, on m_clock
    QByteArray m_next;     // the line due when the timer fires; empty at the end
    bool m_ended = false;
    QString m_error;
};

} // namespace trekora::gps
