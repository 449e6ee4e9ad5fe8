#include "QgisFixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocalServer>

namespace trekora::test {

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

} // namespace

bool pyQgisInstalled() {
    static const bool installed = [] {
        QProcess probe;
        probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import qgis.core")});
        return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
               probe.exitCode() == 0;
    }();
    return installed;
}

void QgisFixture::SetUp() {
    TestEnvironment::SetUp();
    if (!pyQgisInstalled())
        GTEST_SKIP() << "PyQGIS is not installed for /usr/bin/python3";
    static int counter = 0;
    socket = QStringLiteral("trekora-qgis-test-%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(++counter);
}

void QgisFixture::startQgis(const QString& crs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The sanitizer runtime of this test must not be loaded into Python.
    env.remove(QStringLiteral("LD_PRELOAD"));
    // The plugin is imported from the source tree: leave no byte code there.
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    qgisProcess.setProcessEnvironment(env);
    qgisProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral(TREKORA_QGIS_DRIVER),
                          QStringLiteral(TREKORA_QGIS_PLUGIN_PARENT), socket};
    if (!crs.isEmpty())
        arguments << crs;
    qgisProcess.start(kPython, arguments);
    ASSERT_TRUE(qgisProcess.waitForStarted(10000));
    while (!qgisProcess.canReadLine())
        ASSERT_TRUE(qgisProcess.waitForReadyRead(60000)) << "QGIS did not start";
    ASSERT_EQ(qgisProcess.readLine().trimmed(), "READY");
    host = std::make_unique<hosts::QgisHost>(socket);
    ASSERT_TRUE(host->present());
    bridge = std::make_unique<hosts::CArcMap>(*host, app);
}

void QgisFixture::TearDown() {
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
