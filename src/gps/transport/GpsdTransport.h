#pragma once

#include "gps/transport/ByteTransport.h"
#include "gps/transport/DeviceAddress.h"

#include <QByteArray>
#include <memory>

struct gps_data_t;
class QSocketNotifier;

namespace trekora::gps {

// A receiver reached through gpsd, the daemon that serves receivers to every
// program on a Linux machine. The transport asks gpsd (through libgps) to
// relay its receivers' NMEA sentences and hands them on as a unit in NMEA
// mode would send them, so the link and everything behind it work as with a
// receiver on a serial port. Receivers that speak a binary protocol reach us
// as the sentences gpsd makes from their fixes; fields gpsd does not give
// stay blank.
//
// Reads are driven by a socket notifier on the daemon's socket, which is
// non-blocking: nothing here waits for gpsd once it is connected. Only the
// connection is a wait, bounded by kConnectTimeoutMs. A daemon that closes
// the connection or stops working is reported through lost(). What the
// host writes is not for gpsd (it would take it as commands) and is dropped.
class GpsdTransport : public ByteTransport {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 3000;
    // Lines taken from libgps in one turn of the event loop.
    static constexpr int kMaxLinesPerTurn = 256;

    GpsdTransport(const DeviceAddress& address, qint32 baudRate, QObject* parent = nullptr);
    ~GpsdTransport() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    void write(const QByteArray&) override {}
    bool setBaudRate(qint32 rate) override;
    qint32 baudRate() const override { return m_baudRate; }
    QString errorText() const override { return m_error; }
    bool takesCommands() const override { return false; }

private:
    bool reachable(QString* why) const;
    void onReadable();
    bool peerClosed() const;
    void lose(const QString& reason);

    DeviceAddress m_address;
    qint32 m_baudRate;
    std::unique_ptr<gps_data_t> m_data; // set while connected
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_message;
    QString m_error;
};

} // namespace trekora::gps
