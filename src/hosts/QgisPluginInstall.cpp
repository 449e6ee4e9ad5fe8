/*
 * Installs the bridge plugin into a QGIS profile in two steps. run first checks that the plugin
 * source holds an __init__.py. linkPlugin then puts a symbolic link to that source at
 * python/plugins/trekora_bridge, and enableInSettings switches the plugin on in the profile's
 * QGIS3.ini by editing its text lines. run stops at the first failing step, leaves the message in
 * `error` and returns an empty string. An earlier link or matching plugin copy is replaced, and an
 * earlier settings entry is overwritten rather than added again, so repeating the install gives
 * the same files.
 */
#include "hosts/QgisPluginInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace trekora::hosts {

namespace {

// Used both as the folder name under python/plugins and as the key written under [PythonPlugins].
const QString kPluginName = QStringLiteral("trekora_bridge");

// QGIS's settings of the profile: only our one line changes; everything
// else is left as QGIS wrote it (rewriting the file through QSettings of
// another Qt version could change how QGIS's own values are stored).
bool enableInSettings(const QString& iniPath, QString* error) {
    QStringList lines;
    QFile in(iniPath);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            *error =
                QStringLiteral("Cannot read ") + iniPath + QStringLiteral(": ") + in.errorString();
            return false;
        }
        // A trailing newline splits into one empty last element; dropping it lets the join below
        // add exactly one newline back, instead of growing the file by a blank line on each run.
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    const QString entry = kPluginName + QStringLiteral("=true");
    // Only an exact line matches. A header with surrounding spaces is not found, and a new section
    // is appended at the end.
    qsizetype section = lines.indexOf(QStringLiteral("[PythonPlugins]"));
    if (section < 0) {
        // A blank line separates the new section from earlier text, unless the file is empty or
        // already ends in a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QStringLiteral("[PythonPlugins]") << entry;
    } else {
        // The section runs up to the next line starting with '[' or to the end of the file.
        qsizetype end = section + 1;
        while (end < lines.size() && !lines[end].startsWith(QLatin1Char('[')))
            ++end;
        bool found = false;
        // Each line whose key (the text before the first '=', trimmed) is the plugin name is
        // rewritten, so "trekora_bridge = false" becomes "trekora_bridge=true"; duplicates are all
        // rewritten.
        for (qsizetype i = section + 1; i < end; ++i)
            if (lines[i].section(QLatin1Char('='), 0, 0).trimmed() == kPluginName) {
                lines[i] = entry;
                found = true;
            }
        if (!found) {
            // Before the blank lines that end the section.
            qsizetype at = end;
            // Example: header at 3, entries at 4 and 5, blanks at 6 and 7, next header at 8. Then
            // end is 8, at steps back to 6, and the entry goes straight after the last entry.
            while (at > section + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    // A fresh profile may not have its QGIS folder yet. mkpath's result is not checked; a failure
    // shows up when the file is opened below.
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the ini only on commit, so a failed write
    // leaves the old settings in place.
    QSaveFile out(iniPath);
    if (!out.open(QIODevice::WriteOnly)) {
        *error =
            QStringLiteral("Cannot write ") + iniPath + QStringLiteral(": ") + out.errorString();
        return false;
    }
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!out.commit()) {
        *error =
            QStringLiteral("Cannot write ") + iniPath + QStringLiteral(": ") + out.errorString();
        return false;
    }
    return true;
}

// Whether `dir` is a copy of this plugin (safe to replace by the link).
bool isOurPlugin(const QString& dir) {
    QFile metadata(QDir(dir).filePath(QStringLiteral("metadata.txt")));
    // A missing or unreadable metadata.txt counts as not this plugin, so linkPlugin refuses to
    // delete that folder.
    return metadata.open(QIODevice::ReadOnly) && metadata.readAll().contains("name=Trekora Bridge");
}

bool linkPlugin(const QString& source, const QString& pluginsDir, QString* error) {
    if (!QDir().mkpath(pluginsDir)) {
        *error = QStringLiteral("Cannot create ") + pluginsDir;
        return false;
    }
    const QString target = QDir(pluginsDir).filePath(kPluginName);
    const QFileInfo existing(target);
    // A link is removed whatever it points to. A dangling link would report exists() as false,
    // which is why isSymLink is tested first.
    if (existing.isSymLink()) {
        QFile::remove(target);
    } else if (existing.exists()) {
        // A plain file, or a folder of the same name without matching metadata, stops the install
        // rather than being deleted.
        if (!existing.isDir() || !isOurPlugin(target)) {
            *error = target + QStringLiteral(" exists and is not the Trekora plugin");
            return false;
        }
        QDir(target).removeRecursively();
    }
    if (!QFile::link(source, target)) {
        *error = QStringLiteral("Cannot link ") + target + QStringLiteral(" to ") + source;
        return false;
    }
    return true;
}

} // namespace

QString QgisPluginInstall::defaultProfileDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/QGIS/QGIS3/profiles/default");
}

QString QgisPluginInstall::run(QString* error) const {
    // Made absolute so that the link does not depend on the working directory it was created from.
    const QString source = QFileInfo(pluginSource).absoluteFilePath();
    if (!QFile::exists(QDir(source).filePath(QStringLiteral("__init__.py")))) {
        *error = QStringLiteral("The QGIS plugin is missing from ") + source;
        return QString();
    }
    const QDir profile(profileDir);
    // The settings file is only touched once the plugin folder is in place.
    if (!linkPlugin(source, profile.filePath(QStringLiteral("python/plugins")), error) ||
        !enableInSettings(profile.filePath(QStringLiteral("QGIS/QGIS3.ini")), error))
        return QString();
    return QStringLiteral("The Trekora plugin is installed in %1 and enabled; it starts with "
                          "QGIS.")
        .arg(profile.filePath(QStringLiteral("python/plugins/")) + kPluginName);
}

} // namespace trekora::hosts
