/*
 * Finds the runtime directory and makes or checks its trekora subfolder on every call to path(),
 * using POSIX calls so that ownership and mode can be checked.
 */
#include "hosts/ExchangeFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace trekora::hosts {

bool ExchangeFolder::makePrivate(const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(folder);
    // An entry that already exists is accepted here; the checks below decide whether it can be
    // used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat: a symbolic link planted in place of the folder is refused.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        return false;
    // Mode bits are rewritten only when they differ, e.g. 0755 becomes 0700, so an owned folder is
    // tightened rather than refused.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

QString ExchangeFolder::path() {
    QString base = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    // An unset or non-directory XDG_RUNTIME_DIR falls back to Qt's runtime location.
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        return {};
    const QString folder = QDir(base).filePath(QStringLiteral("trekora"));
    return makePrivate(folder) ? folder : QString();
}

QString ExchangeFolder::withSeparator() {
    const QString folder = path();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

} // namespace trekora::hosts
