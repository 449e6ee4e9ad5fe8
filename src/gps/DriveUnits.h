#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace trekora::gps {

// A receiver that mounts as a drive: its volume holds a Garmin/GPX folder
// of GPX files instead of speaking the packet protocol.
struct DriveUnit {
    QString label;     // the volume's name, or its mount point when it has none
    QString root;      // the mount point
    QString gpxFolder; // root + "/Garmin/GPX"

    // The port list's entry: "Drive: " + label.
    QString portName() const { return QStringLiteral("Drive: ") + label; }
    bool operator==(const DriveUnit&) const = default;
};

class DriveUnits {
public:
    // The mounted volumes that hold a Garmin/GPX folder, by label. Read
    // again on every call: drives come and go, and the main window's refresh
    // timer asks each time it checks the ports.
    static QList<DriveUnit> mounted();
    // The units among these mount points (named by their folder name); for
    // tests and for folders a user names by hand.
    static QList<DriveUnit> below(const QStringList& roots);
    // The unit a port entry names, from `units`; an empty root when none.
    static DriveUnit byPortName(const QList<DriveUnit>& units, const QString& portName);
    // True when `root` holds Garmin/GPX (in any case, as FAT volumes do).
    static QString gpxFolderOf(const QString& root);
};

} // namespace trekora::gps
