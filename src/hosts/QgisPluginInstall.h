#pragma once

#include <QString>

namespace trekora::hosts {

// `trekora --install-qgis-plugin`: links the bridge plugin of the data
// directory into the user's default QGIS profile and enables it there, so
// that the next QGIS start loads it. Running it again is harmless.
struct QgisPluginInstall {
    QString pluginSource; // <data dir>/qgis/trekora_bridge
    QString profileDir;   // ~/.local/share/QGIS/QGIS3/profiles/default

    // The default profile of the user's QGIS 3 (XDG_DATA_HOME respected).
    static QString defaultProfileDir();

    // Installs; returns the line to print on success and sets `error`
    // (empty text returned) on failure.
    QString run(QString* error) const;
};

} // namespace trekora::hosts
