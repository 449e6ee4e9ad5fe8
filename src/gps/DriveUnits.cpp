/*
 * Finds receivers that appear as storage: a volume or folder counts when it holds a Garmin folder
 * with a GPX folder inside, with both names matched ignoring case. mounted scans the mounted
 * volumes and sorts the hits by label. It skips volumes that are invalid, not ready, the root file
 * system or on a network file system. below checks the given folders in their given order, and
 * byPortName picks one unit from such a list.
 */
#include "gps/DriveUnits.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace trekora::gps {

namespace {

// The entry of `dir` named `name` without regard to case, or empty.
QString childIgnoringCase(const QString& dir, const QString& name) {
    const QStringList entries = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Only directories are listed. When names differ only in case, the first one in the listing
    // wins, and a missing directory lists nothing, so the result is empty.
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + u'/' + entry;
    return {};
}

// Network shares are never a receiver, and looking into them on every
// refresh of the port menu could stall the window on a slow server.
bool networkFileSystem(const QByteArray& type) {
    static const char* const kNetwork[] = {"nfs",        "nfs4", "cifs", "smb3", "smbfs",
                                           "fuse.sshfs", "9p",   "afs",  "ceph", "glusterfs"};
    for (const char* network : kNetwork)
        if (type == network)
            return true;
    return false;
}

} // namespace

QString DriveUnits::gpxFolderOf(const QString& root) {
    const QString garmin = childIgnoringCase(root, QStringLiteral("Garmin"));
    // Without a Garmin folder the GPX lookup is not attempted. "garmin/Gpx" under the root matches
    // just as "Garmin/GPX" does.
    return garmin.isEmpty() ? QString() : childIgnoringCase(garmin, QStringLiteral("GPX"));
}

QList<DriveUnit> DriveUnits::mounted() {
    QList<DriveUnit> units;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.isRoot() ||
            networkFileSystem(volume.fileSystemType()))
            continue;
        const QString folder = gpxFolderOf(volume.rootPath());
        if (folder.isEmpty())
            continue;
        QString label = volume.name().trimmed();
        // A volume without a name is labelled by its root path instead.
        if (label.isEmpty())
            label = volume.rootPath();
        units.push_back({label, volume.rootPath(), folder});
    }
    std::sort(units.begin(), units.end(),
              [](const DriveUnit& a, const DriveUnit& b) { return a.label < b.label; });
    return units;
}

QList<DriveUnit> DriveUnits::below(const QStringList& roots) {
    QList<DriveUnit> units;
    for (const QString& root : roots) {
        const QString folder = gpxFolderOf(root);
        if (!folder.isEmpty())
            units.push_back({QFileInfo(root).fileName(), root, folder});
    }
    return units;
}

DriveUnit DriveUnits::byPortName(const QList<DriveUnit>& units, const QString& portName) {
    for (const DriveUnit& unit : units)
        if (unit.portName() == portName)
            return unit;
    // The first unit whose port name matches wins; when none does, a default DriveUnit is
    // returned.
    return {};
}

} // namespace trekora::gps
