/*
 * Takes the device options out of the command line and applies them for the length of a run.
 * take() scans the arguments once and keeps every argument it does not recognise in remaining. It
 * holds --gpsd, --replay, --replay-speed and --demo aside and checks them after the scan, first
 * applyDemo and then applySources. The first error set is never replaced by these checks.
 * DeviceSession::apply then points the current serial port's device setting at the chosen receiver
 * and sets the port menu's drive aside. When the session is destroyed, both settings are put back.
 */
#include "app/DeviceOptions.h"

#include "core/Settings.h"
#include "gps/transport/DeviceAddress.h"
#include "sim/GpxReader.h"
#include "sim/SimulatedReceiver.h"

#include <optional>

namespace trekora {

namespace {

const QString kSimulate = QStringLiteral("--simulate");
const QString kDevice = QStringLiteral("--device");
const QString kGpsd = QStringLiteral("--gpsd");
const QString kReplay = QStringLiteral("--replay");
const QString kReplaySpeed = QStringLiteral("--replay-speed");
const QString kDemo = QStringLiteral("--demo");

// "--name VALUE" or "--name=VALUE" at arguments[i]; advances i past VALUE.
std::optional<QString> valueOf(const QString& name, const QStringList& arguments, qsizetype& i,
                               QString& error) {
    // For example, "--demo=yosemite" yields "yosemite", and "--demo yosemite" yields the same and
    // moves i onto "yosemite".
    const QString& a = arguments[i];
    if (a.startsWith(name + QLatin1Char('=')))
        return a.mid(name.size() + 1);
    if (a != name)
        return std::nullopt;
    if (i + 1 >= arguments.size()) {
        // The value returned is empty but present, so the caller still counts the option as given,
        // with the error set.
        error = QStringLiteral("%1 needs a value").arg(name);
        return QString();
    }
    return arguments[++i];
}

// --gpsd and --replay name the receiver in place of a device path.
void applySources(DeviceOptions& options, const std::optional<QString>& gpsd,
                  const std::optional<QString>& replay, const std::optional<QString>& speed) {
    // An earlier error wins, and nothing here adds a second one.
    if (!options.error.isEmpty())
        return;
    // This is checked before the rest, so "--gpsd --replay-speed 2" fails here and not as a
    // conflict.
    if (speed && !replay) {
        options.error = QStringLiteral("--replay-speed goes with --replay FILE");
        return;
    }
    if (!gpsd && !replay)
        return;
    if ((gpsd && replay) || !options.device.isEmpty()) {
        options.error =
            QStringLiteral("--device, --gpsd and --replay each name the receiver: give one");
        return;
    }
    // With no --replay-speed the factor stays 1.0. For example, "--replay-speed 4" gives a factor
    // of 4.
    double factor = 1.0;
    if (speed) {
        bool ok = false;
        factor = speed->toDouble(&ok);
        if (!ok)
            factor = 0; // refused as out of range
    }
    const gps::DeviceAddress address =
        gpsd ? gps::DeviceAddress::gpsd(*gpsd) : gps::DeviceAddress::replay(*replay, factor);
    if (!address.error.isEmpty()) {
        // For example, a bad --gpsd address gives the error "--gpsd: " followed by the address's
        // own message.
        options.error = (gpsd ? kGpsd : kReplay) + QStringLiteral(": ") + address.error;
        return;
    }
    options.device = address.text();
    options.simulate = false; // a named source replaces the simulated receiver
}

// --demo NAME chooses the simulated receiver's built-in set.
void applyDemo(DeviceOptions& options, const std::optional<QString>& demo) {
    if (!demo || !options.error.isEmpty())
        return;
    // An unknown name yields no set, and the error then lists every set's name joined by " or ".
    options.demo = sim::demoSetFromName(*demo);
    if (!options.demo)
        options.error =
            QStringLiteral("--demo takes %1").arg(sim::demoSetNames().join(QStringLiteral(" or ")));
    else if (!options.simulate || !options.simulateFile.isEmpty())
        options.error = QStringLiteral("--demo goes with --simulate (without a file)");
}

// The serial port whose device the options replace.
int currentSerialPort() {
    bool ok = false;
    const int port = Settings::get("port", "port", "1").toInt(&ok);
    // A value that is not a number, or is outside 1 to 10, is reset. For example, a stored "12" is
    // replaced by "1" and port 1 is used.
    if (!ok || port < 1 || port > 10) {
        Settings::set("port", "port", "1");
        return 1;
    }
    return port;
}

} // namespace

DeviceOptions DeviceOptions::take(const QStringList& arguments) {
    DeviceOptions options;
    std::optional<QString> gpsd, replay, speed, demo;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A bare --simulate and "--simulate=" both leave simulateFile empty, so the demo data is
        // used.
        if (a == kSimulate) {
            options.simulate = true;
        } else if (a.startsWith(kSimulate + QLatin1Char('='))) {
            options.simulate = true;
            options.simulateFile = a.mid(kSimulate.size() + 1);
        } else if (a == kDevice) {
            // An error here does not stop the scan. An option after it can still overwrite the
            // error.
            if (i + 1 >= arguments.size())
                options.error = QStringLiteral("--device needs a device path");
            else
                options.device = arguments[++i];
        } else if (a.startsWith(kDevice + QLatin1Char('='))) {
            options.device = a.mid(kDevice.size() + 1);
        } else if (a == kGpsd) {
            // A bare --gpsd still counts as given, with an empty address.
            gpsd = QString();
        } else if (a.startsWith(kGpsd + QLatin1Char('='))) {
            gpsd = a.mid(kGpsd.size() + 1);
        } else if (auto r = valueOf(kReplay, arguments, i, options.error)) {
            replay = *r;
        } else if (auto n = valueOf(kReplaySpeed, arguments, i, options.error)) {
            speed = *n;
        } else if (auto d = valueOf(kDemo, arguments, i, options.error)) {
            demo = *d;
        } else {
            options.remaining << a;
        }
    }
    // applyDemo runs first, so it sees simulate as typed, before applySources clears it for a
    // named source.
    applyDemo(options, demo);
    applySources(options, gpsd, replay, speed);
    return options;
}

bool DeviceOptions::quietTask() const {
    // For example, remaining ["Quiet", "x"] joins to "quiet x" and gives true.
    return remaining.join(QLatin1Char(' ')).toLower().startsWith(QLatin1String("quiet"));
}

DeviceSession::~DeviceSession() {
    // A zero port means apply changed no setting, so there is nothing to restore.
    if (m_port == 0)
        return;
    // The unit kept from the port menu comes back unless another was chosen.
    if (!m_driveRoot.isEmpty() && !Settings::contains("port", "drive")) {
        Settings::set("port", "drive", m_driveRoot);
        Settings::set("port", "driveLabel", m_driveLabel);
    }
    if (m_simulator)
        m_simulator->stop();
    const QString key = QStringLiteral("device%1").arg(m_port);
    // A key that did not exist before is removed rather than set to an empty value.
    if (m_hadDevice)
        Settings::set("port", key, m_previousDevice);
    else
        Settings::remove("port", key);
}

bool DeviceSession::apply(const DeviceOptions& options, QString* error) {
    // With neither a simulator nor a device, no setting is touched and m_port stays 0.
    if (!options.simulate && options.device.isEmpty())
        return true;
    const int port = currentSerialPort();
    const QString key = QStringLiteral("device%1").arg(port);
    m_port = port;
    // Whether the key exists is recorded apart from its value, so an absent key can be told from
    // an empty one when it is restored.
    m_hadDevice = Settings::contains("port", key);
    m_previousDevice = Settings::get("port", key);
    // A device named for this session is the port, not a unit that mounts as
    // a drive chosen before.
    m_driveRoot = Settings::get("port", "drive");
    m_driveLabel = Settings::get("port", "driveLabel");
    // With no drive root kept, DrivePort::openRemembered finds nothing, and Open Port uses this
    // port's device setting.
    Settings::remove("port", "drive");
    Settings::remove("port", "driveLabel");
    if (!options.device.isEmpty())
        Settings::set("port", key, options.device);
    if (!options.simulate)
        return true;
    // With no --demo, the Itasca demo set is used.
    sim::SimData data = sim::SimData::demo(options.demo.value_or(sim::DemoSet::Itasca));
    if (!options.simulateFile.isEmpty()) {
        data = sim::SimData{};
        // By this point the settings have already been changed. A failure here still leaves m_port
        // set, so the destructor restores them.
        if (!sim::GpxReader::readFile(options.simulateFile, data, error))
            return false;
    }
    m_simulator = std::make_unique<sim::SimulatedReceiver>(sim::SimConfig{}, data);
    if (!m_simulator->start(error)) {
        // After a failed start, simulator() returns null.
        m_simulator.reset();
        return false;
    }
    m_simulator->assignToPort(port);
    return true;
}

} // namespace trekora
