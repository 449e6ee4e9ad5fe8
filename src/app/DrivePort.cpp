#include "app/DrivePort.h"

#include "app/ControlStates.h"
#include "app/ReceiverConnection.h"
#include "app/frmMain.h"
#include "core/Settings.h"
#include "core/UserInteraction.h"
#include "gps/ReceiverSession.h"
#include "gps/SerialPorts.h"
#include "gps/transport/DeviceAddress.h"
#include "io/IoContext.h"
#include "proj/CurrentProjection.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QStorageInfo>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace trekora {

namespace {

const QString kTitle = QStringLiteral("Trekora");
// The unit chosen in the port menu, kept like the serial port's number: its
// mount point, and its volume's name for when it mounts somewhere else.
const QString kSection = QStringLiteral("port");
const QString kRootKey = QStringLiteral("drive");
const QString kLabelKey = QStringLiteral("driveLabel");

// What a unit has no use for: it has no screen to copy, no link to reset,
// no protocol to describe and no position stream.
const char* const kSerialOnly[] = {"mnuScreenShot", "mnuResetGarmin", "mnuGarminInfo",
                                   "mnuStartRT"};

// The unit a "drive:" device setting names, by its volume's name when the
// path is a mount point. A folder without Garmin/GPX gives a unit without a
// GPX folder, which Open Port refuses.
gps::DriveUnit unitAt(const QString& path) {
    const QStorageInfo volume(path);
    QString label = volume.isValid() && QFileInfo(volume.rootPath()) == QFileInfo(path)
                        ? volume.name().trimmed()
                        : QString();
    if (label.isEmpty())
        label = QFileInfo(path).fileName();
    if (label.isEmpty())
        label = path;
    return {label, path, gps::DriveUnits::gpxFolderOf(path)};
}

} // namespace

DrivePort::DrivePort(frmMain& window) : m_window(window) {}

DrivePort::~DrivePort() = default;

QList<gps::DriveUnit> DrivePort::units() const {
    return m_roots ? gps::DriveUnits::below(*m_roots) : gps::DriveUnits::mounted();
}

void DrivePort::clearEntries() {
    for (QAction* entry : m_entries)
        delete entry;
    m_entries.clear();
    m_listed.clear();
}

void DrivePort::refreshMenu() {
    QMenu* menu = m_window.menus().mnuSetPort;
    if (!m_watching) {
        // Besides the window's periodic check, the list is read again as the
        // menu opens: a unit plugged in a moment ago is there.
        QObject::connect(menu, &QMenu::aboutToShow, &m_window, [this] { refreshMenu(); });
        m_watching = true;
    }
    const QList<gps::DriveUnit> now = units();
    if (now == m_listed)
        return;
    clearEntries();
    if (!now.isEmpty())
        m_entries << menu->addSeparator();
    for (const gps::DriveUnit& unit : now) {
        QAction* entry = menu->addAction(unit.portName());
        entry->setCheckable(true);
        m_window.menus().portGroup->addAction(entry);
        QObject::connect(entry, &QAction::triggered, &m_window, [this, unit] { choose(unit); });
        m_entries << entry;
    }
    m_listed = now;
    markChosen();
    // A unit unplugged while it was the port: nothing that needs it stays
    // offered.
    if (connected() && m_unit.root == m_chosen.root && !now.contains(m_chosen))
        m_window.connection().mnuClose_Click();
}

void DrivePort::markChosen() {
    for (qsizetype i = 0; i < m_listed.size(); ++i)
        m_entries[i + 1]->setChecked(!m_chosen.root.isEmpty() && m_listed[i] == m_chosen);
}

void DrivePort::choose(const gps::DriveUnit& unit) {
    m_window.connection().mnuClose_Click();
    adopt(unit);
    Settings::set(kSection, kRootKey, unit.root);
    Settings::set(kSection, kLabelKey, unit.label);
    open(m_window.portIndex());
}

void DrivePort::adopt(const gps::DriveUnit& unit) {
    m_chosen = unit;
    for (QAction* entry : m_window.menus().mnuPort)
        entry->setChecked(false);
    m_window.menus().mnuBaud->menuAction()->setEnabled(false);
    markChosen();
}

void DrivePort::forget() {
    m_chosen = {};
    m_unit = {};
    markChosen();
    Settings::remove(kSection, kRootKey);
    Settings::remove(kSection, kLabelKey);
}

bool DrivePort::openRemembered() {
    const QString root = Settings::get(kSection, kRootKey);
    if (root.isEmpty())
        return false;
    const QString label = Settings::get(kSection, kLabelKey);
    const QList<gps::DriveUnit> now = units();
    // The same mount point first; a unit mounted elsewhere by its name.
    auto found = std::find_if(now.begin(), now.end(),
                              [&](const gps::DriveUnit& unit) { return unit.root == root; });
    if (found == now.end() && !label.isEmpty())
        found = std::find_if(now.begin(), now.end(),
                             [&](const gps::DriveUnit& unit) { return unit.label == label; });
    if (found == now.end()) {
        // As a chosen serial port that is not there: said, and not connected.
        refuse(QStringLiteral("%1 does not exist")
                   .arg(gps::DriveUnit{label.isEmpty() ? root : label, root, {}}.portName()));
        return true;
    }
    adopt(*found);
    connectTo(*found);
    return true;
}

bool DrivePort::open(int port) {
    if (!m_chosen.root.isEmpty()) {
        connectTo(m_chosen);
        return true;
    }
    if (openRemembered())
        return true;
    // The configured device only: a drive is never one of the system's
    // serial devices.
    const gps::DeviceAddress address =
        gps::DeviceAddress::parse(gps::SerialPorts::devicePath(port, {}));
    if (address.kind != gps::DeviceAddress::Kind::Drive)
        return false;
    if (!address.error.isEmpty())
        refuse(address.error);
    else
        connectTo(unitAt(address.path));
    return true;
}

void DrivePort::refuse(const QString& message) {
    m_unit = {};
    m_window.session().setConnection(ReceiverSession::Connection::NotConnected);
    m_window.Set_Controls(ControlState::NotConnected);
    userInteraction().message(message, kTitle, Buttons::Ok, Icon::Critical);
}

void DrivePort::connectTo(const gps::DriveUnit& unit) {
    m_window.session().setRealTimeActive(false);
    if (unit.gpxFolder.isEmpty() || !QFileInfo(unit.gpxFolder).isDir()) {
        refuse(QStringLiteral("No GPS unit at %1: it has no Garmin/GPX folder").arg(unit.root));
        return;
    }
    m_unit = unit;
    ReceiverInfo& info = m_window.connection().info();
    info = ReceiverInfo{};
    info.productId = QStringLiteral("Drive");
    info.desc1 = unit.portName();
    info.desc2 = unit.root;
    m_window.showReceiverDescription(unit.portName());
    m_window.session().setConnection(ReceiverSession::Connection::Connected);
    m_window.Set_Controls(ControlState::Connected);
    for (const char* name : kSerialOnly)
        if (auto* action = qobject_cast<QAction*>(m_window.control(QLatin1String(name))))
            action->setEnabled(false);
    m_window.Set_Msg(QStringLiteral("Projection: ") + getProjectionName());
}

DriveDownload DrivePort::download(RecordKind kind,
                                  const std::function<void(qint64, qint64)>& progress) {
    // The table is projected once the download ends, as after the serial
    // download; the reader leaves it alone.
    IoContext& shared = m_window.io();
    IoContext io{shared.table, shared.chooser, {}, shared.writePrj, {}};
    io.heightsInFeet = shared.heightsInFeet;
    io.gpxKind = kind;
    // The reader stops when the table is full, as a block reader does,
    // instead of offering it a row it must refuse with an error of its own:
    // the download's end tells how many points stayed on the unit.
    ReadBlock untilFull;
    untilFull.maxRows = std::numeric_limits<std::int16_t>::max();
    io.block = &untilFull;
    return DownloadFromDrive(io, m_unit.gpxFolder, kind, progress);
}

QString DrivePort::upload() {
    return UploadToDrive(m_window.io(), m_unit.gpxFolder);
}

} // namespace trekora
