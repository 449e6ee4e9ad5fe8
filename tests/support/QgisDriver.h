#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// QGIS without its window: tests/qgis/qgis_host_driver.py under the system
// Python (where Debian's python3-qgis lives), serving the bridge plugin from
// the source tree on a socket of the test's choosing.
namespace trekora::test {

inline const QString kSystemPython = QStringLiteral("/usr/bin/python3");

// Whether /usr/bin/python3 imports qgis.core (checked once).
inline bool pyQgisInstalled() {
    static const bool installed = [] {
        QProcess probe;
        probe.start(kSystemPython, {QStringLiteral("-c"), QStringLiteral("import qgis.core")});
        return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
               probe.exitCode() == 0;
    }();
    return installed;
}

// Starts the driver on `socket` with the map in `crs` ("" none) and waits
// for its READY line. Returns an error text, empty on success.
inline QString startQgisDriver(QProcess& process, const QString& socket, const QString& crs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The sanitizer runtime of the test must not be loaded into Python.
    env.remove(QStringLiteral("LD_PRELOAD"));
    // The plugin is imported from the source tree: leave no byte code there.
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral(TREKORA_SOURCE_DIR "/tests/qgis/qgis_host_driver.py"),
                          QStringLiteral(TREKORA_SOURCE_DIR "/data/qgis"), socket};
    if (!crs.isEmpty())
        arguments << crs;
    process.start(kSystemPython, arguments);
    if (!process.waitForStarted(10000))
        return QStringLiteral("the system Python did not start");
    while (!process.canReadLine())
        if (!process.waitForReadyRead(60000))
            return QStringLiteral("QGIS did not start");
    const QByteArray line = process.readLine().trimmed();
    if (line != "READY")
        return QStringLiteral("QGIS said ") + QString::fromUtf8(line);
    return {};
}

} // namespace trekora::test
