#pragma once

#include "gps/transport/ByteTransport.h"

#include <QString>
#include <memory>

namespace trekora::gps {

struct SerialSettings;

// What a port's device setting names. Besides a serial device path it may
// name a gpsd daemon that relays a receiver's NMEA sentences
// ("gpsd://HOST:PORT") or a recorded NMEA log played back at its own pace
// ("replay:///path/to/file.log?speed=N"). The link treats all three as a
// unit in NMEA or packet mode on a byte stream. A fourth, "drive:/MOUNT",
// names a receiver that mounts as a drive: it has no byte stream at all, and
// the main window reads and writes its GPX files instead.
struct DeviceAddress {
    enum class Kind { SerialDevice, Gpsd, Replay, Drive };

    static constexpr quint16 kGpsdDefaultPort = 2947;
    static constexpr double kMaxReplaySpeed = 1000.0;

    Kind kind = Kind::SerialDevice;
    QString path;       // serial device, replayed file or the drive's mount point
    QString host;       // gpsd
    quint16 port = 0;   // gpsd
    double speed = 1.0; // replay: 2 plays twice as fast
    QString error;      // a gpsd or replay address that cannot be used

    static DeviceAddress parse(const QString& device);
    // "HOST", "HOST:PORT", ":PORT", "[::1]:PORT" or "" (localhost:2947).
    static DeviceAddress gpsd(const QString& hostAndPort);
    static DeviceAddress replay(const QString& file, double speed = 1.0);
    static DeviceAddress drive(const QString& mountPoint);

    bool isSerialDevice() const { return kind == Kind::SerialDevice; }
    // The setting text that names this address.
    QString text() const;
    // How messages name the source: "gpsd at localhost:2947", "the NMEA log F",
    // "the drive at /media/GARMIN".
    QString describe() const;
};

// The byte stream a device setting names. Never null: an unusable address
// gives a transport whose open() fails with the reason.
std::unique_ptr<ByteTransport> createTransport(const QString& device,
                                               const SerialSettings& settings);

} // namespace trekora::gps
