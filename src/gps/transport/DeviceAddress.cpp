/*
 * Turns a device string into a DeviceAddress and back, and picks the byte transport for it.
 * parse() recognises the drive:, gpsd: and replay: prefixes in any letter case and passes the rest
 * to the matching factory; anything else stays a serial device path. The factories record problems
 * in the address's error text instead of failing. text() writes an address back in the prefixed
 * forms parse() reads, describe() gives a phrase for messages, and createTransport() combines
 * parsing with building the transport.
 */
#include "gps/transport/DeviceAddress.h"

#include "gps/transport/GpsdTransport.h"
#include "gps/transport/NmeaReplayTransport.h"
#include "gps/transport/SerialTransport.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>

namespace trekora::gps {

namespace {

const QString kGpsdScheme = QStringLiteral("gpsd");
const QString kReplayScheme = QStringLiteral("replay");
const QString kDriveScheme = QStringLiteral("drive");
const QString kLocalhost = QStringLiteral("localhost");

// The colon is part of the match, so "GPSD:host" matches and a device merely starting with "gpsd"
// does not.
bool hasScheme(const QString& device, const QString& scheme) {
    return device.startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive);
}

QString speedText(double speed) {
    // Six significant digits: 2.5 gives "2.5", one third "0.333333".
    return QString::number(speed, 'g', 6);
}

} // namespace

DeviceAddress DeviceAddress::gpsd(const QString& hostAndPort) {
    DeviceAddress a;
    a.kind = Kind::Gpsd;
    a.host = kLocalhost;
    a.port = kGpsdDefaultPort;
    const QString text = hostAndPort.trimmed();
    // An empty address means localhost on the default port, with no error.
    if (text.isEmpty())
        return a;
    // Prefixing the scheme lets QUrl split host from port; "myhost" keeps the default port,
    // ":3000" keeps localhost.
    const QUrl url(QStringLiteral("gpsd://") + text);
    const bool onlyHostAndPort = url.isValid() && url.path().isEmpty() && !url.hasQuery() &&
                                 !url.hasFragment() && url.userInfo().isEmpty();
    const int port = url.port(kGpsdDefaultPort);
    // On error the address keeps localhost and the default port beside its error text.
    if (!onlyHostAndPort || port <= 0 || port > 65535) {
        a.error = QStringLiteral("\"%1\" is not a gpsd address (HOST:PORT)").arg(text);
        return a;
    }
    if (!url.host().isEmpty())
        a.host = url.host();
    a.port = static_cast<quint16>(port);
    return a;
}

DeviceAddress DeviceAddress::replay(const QString& file, double speed) {
    DeviceAddress a;
    a.kind = Kind::Replay;
    // A relative name is made absolute against the current directory.
    a.path = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    a.speed = speed;
    // The path is checked first, so a missing name hides a bad speed; the speed check also refuses
    // NaN and infinity.
    if (a.path.isEmpty())
        a.error = QStringLiteral("no NMEA log named to replay");
    else if (!std::isfinite(speed) || speed <= 0 || speed > kMaxReplaySpeed)
        a.error =
            QStringLiteral("the replay speed must be above 0 and at most %1").arg(kMaxReplaySpeed);
    return a;
}

DeviceAddress DeviceAddress::drive(const QString& mountPoint) {
    DeviceAddress a;
    a.kind = Kind::Drive;
    a.path = mountPoint.isEmpty() ? QString() : QFileInfo(mountPoint).absoluteFilePath();
    if (a.path.isEmpty())
        a.error = QStringLiteral("no drive named");
    return a;
}

DeviceAddress DeviceAddress::parse(const QString& device) {
    // "drive:/media/GARMIN" (a path, not a URL: "drive:///media/GARMIN" means the same).
    if (hasScheme(device, kDriveScheme)) {
        QString rest = device.mid(kDriveScheme.size() + 1);
        while (rest.startsWith(QLatin1String("//")))
            rest.remove(0, 1);
        return drive(rest);
    }
    if (hasScheme(device, kGpsdScheme)) {
        QString rest = device.mid(kGpsdScheme.size() + 1);
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        return gpsd(rest);
    }
    if (hasScheme(device, kReplayScheme)) {
        const QUrl url(device);
        double speed = 1.0;
        // No speed item means 1.0; unreadable text becomes 0, which replay() refuses.
        const QString speedValue = QUrlQuery(url).queryItemValue(QStringLiteral("speed"));
        if (!speedValue.isEmpty()) {
            bool ok = false;
            speed = speedValue.toDouble(&ok);
            if (!ok)
                speed = 0; // refused below
        }
        // The path is fully decoded, so "%20" becomes a space; an invalid URL leaves an empty path
        // and the "no NMEA log" error.
        return replay(url.isValid() ? url.path(QUrl::FullyDecoded) : QString(), speed);
    }
    DeviceAddress a;
    a.path = device;
    return a;
}

QString DeviceAddress::text() const {
    switch (kind) {
    case Kind::Gpsd: {
        const QString h = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
        return QStringLiteral("gpsd://%1:%2").arg(h).arg(port);
    }
    case Kind::Replay: {
        // replay:///path, as a file URL would name it.
        QString url = kReplayScheme + QStringLiteral("://") +
                      QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
        // Speed 1 is left out, since parse() assumes it when missing.
        if (speed != 1.0)
            url += QStringLiteral("?speed=") + speedText(speed);
        return url;
    }
    case Kind::Drive:
        return kDriveScheme + QLatin1Char(':') + path;
    case Kind::SerialDevice:
        break;
    }
    return path;
}

QString DeviceAddress::describe() const {
    switch (kind) {
    case Kind::Gpsd:
        return QStringLiteral("gpsd at %1").arg(text().mid(kGpsdScheme.size() + 3));
    case Kind::Replay:
        return QStringLiteral("the NMEA log %1").arg(path);
    case Kind::Drive:
        return QStringLiteral("the drive at %1").arg(path);
    case Kind::SerialDevice:
        break;
    }
    return path;
}

std::unique_ptr<ByteTransport> createTransport(const QString& device,
                                               const SerialSettings& settings) {
    const DeviceAddress address = DeviceAddress::parse(device);
    switch (address.kind) {
    case DeviceAddress::Kind::Gpsd:
        return std::make_unique<GpsdTransport>(address, settings.baudRate);
    case DeviceAddress::Kind::Replay:
        return std::make_unique<NmeaReplayTransport>(address, settings.baudRate);
    case DeviceAddress::Kind::Drive: {
        // The window reads a drive's files itself; a link asked to open one
        // says why it cannot.
        DeviceAddress refused = address;
        // The transport gets the address with this error text in place of a usable source.
        refused.error = address.describe() + QStringLiteral(" holds GPX files, not a serial link");
        return std::make_unique<NmeaReplayTransport>(refused, settings.baudRate);
    }
    case DeviceAddress::Kind::SerialDevice:
        break;
    }
    // Serial devices get the whole settings; the other transports only the baud rate.
    return std::make_unique<SerialTransport>(device, settings);
}

} // namespace trekora::gps
