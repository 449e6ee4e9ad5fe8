/*
 * Runs each QGIS test against a headless QGIS driver on a socket of its own, and skips the test
 * when PyQGIS is missing. startQgis must be called before ask, inspect, annotations or layer,
 * because all of them go through the host it creates. TearDown drops the bridge before the host it
 * was built over, then kills the driver and removes its socket.
 */
#include "QgisFixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocalServer>

namespace trekora::test {

void QgisFixture::SetUp() {
    TestEnvironment::SetUp();
    if (!pyQgisInstalled())
        GTEST_SKIP() << "PyQGIS is not installed for /usr/bin/python3";
    // The process id and the counter together keep socket names apart, both across the tests of
    // one run and across test programs running at the same time.
    static int counter = 0;
    socket = QStringLiteral("trekora-qgis-test-%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(++counter);
}

void QgisFixture::startQgis(const QString& crs) {
    const QString error = startQgisDriver(qgisProcess, socket, crs);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    host = std::make_unique<hosts::QgisHost>(socket);
    ASSERT_TRUE(host->present());
    bridge = std::make_unique<hosts::CArcMap>(*host, app);
}

void QgisFixture::TearDown() {
    // The bridge was built over *host, so it goes first.
    bridge.reset();
    host.reset();
    if (qgisProcess.state() != QProcess::NotRunning) {
        qgisProcess.kill();
        qgisProcess.waitForFinished(10000);
    }
    // A killed QGIS leaves its socket file behind.
    if (!socket.isEmpty())
        QLocalServer::removeServer(socket);
    TestEnvironment::TearDown();
}

QJsonValue QgisFixture::ask(const QString& op, const QJsonObject& args) {
    return host->channel().call(op, args, hosts::QgisChannel::Wait::Long);
}

QJsonObject QgisFixture::inspect() {
    return ask(QStringLiteral("inspect")).toObject();
}

QJsonArray QgisFixture::annotations(const QString& layer) {
    return inspect()[QLatin1String("annotations")][layer].toArray();
}

QJsonObject QgisFixture::layer(const QString& name) {
    for (const QJsonValue& l : inspect()[QLatin1String("layers")].toArray())
        if (l[QLatin1String("name")].toString() == name)
            return l.toObject();
    return {};
}

} // namespace trekora::test
