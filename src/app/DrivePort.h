#pragma once

#include "gps/DriveUnits.h"
#include "io/DriveTransfer.h"
#include "table/RecordKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;

namespace trekora {

class frmMain;

// A receiver that mounts as a drive, used as the GPS menu's current port.
// The Set Port menu lists the units mounted now as "Drive: <label>";
// choosing one connects to it without any serial link, and the transfer
// commands then read and write the unit's GPX files. A port whose device
// setting reads "drive:/MOUNT" (quiet tasks: --device drive:/MOUNT) opens
// the unit there the same way. The unit chosen is kept in the settings and
// chosen again at the next start when it is mounted.
class DrivePort {
public:
    explicit DrivePort(frmMain& window);
    ~DrivePort();
    DrivePort(const DrivePort&) = delete;
    DrivePort& operator=(const DrivePort&) = delete;

    // Folders laid out like a unit's drive, searched instead of the mounted
    // volumes (tests, a unit copied to disk).
    void setSearchRoots(const QStringList& roots) { m_roots = roots; }
    QList<gps::DriveUnit> units() const;

    // Brings the port menu's drive entries in line with the units there now;
    // a chosen unit that has gone is disconnected.
    void refreshMenu();
    // The menu's entry for `unit`: the serial port closes and the unit
    // becomes the port.
    void choose(const gps::DriveUnit& unit);
    // A serial port was chosen: the drive is no longer the port, now or at
    // the next start.
    void forget();
    // Open Port: connects to the chosen unit (this session's, else the one
    // kept from the last) or to the drive the device setting of `port`
    // names. False when there is none: the serial link is then opened. A kept
    // unit that is not mounted is refused as a missing serial port is.
    bool open(int port);
    // Close Port, or the unit went away.
    void close() { m_unit = {}; }

    bool connected() const { return !m_unit.root.isEmpty(); }
    const gps::DriveUnit& unit() const { return m_unit; }

    // The transfers, with the connected unit's GPX folder.
    DriveDownload download(RecordKind kind,
                           const std::function<void(qint64 rows, qint64 total)>& progress);
    QString upload();

private:
    void connectTo(const gps::DriveUnit& unit);
    void adopt(const gps::DriveUnit& unit);
    bool openRemembered();
    void refuse(const QString& message);
    void markChosen();
    void clearEntries();

    frmMain& m_window;
    std::optional<QStringList> m_roots;
    QList<gps::DriveUnit> m_listed;
    QList<QAction*> m_entries; // the separator first
    gps::DriveUnit m_chosen;   // through the menu
    gps::DriveUnit m_unit;     // connected
    bool m_watching = false;   // the menu's aboutToShow is connected
};

} // namespace trekora
