// QGIS with the bridge plugin as the present map host of the main window:
// found by the host check, named in the title and the host menus, used by
// the bridge, given up when it goes away, and set aside while the Map window
// is open.
#include "MainWindowFixture.h"

#include "app/MapWindowLink.h"
#include "app/frmMap.h"
#include "hosts/CArcMap.h"
#include "support/QgisDriver.h"

#include <QCoreApplication>
#include <QLocalServer>

using namespace trekora;

namespace {

class QgisWindowTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (!test::pyQgisInstalled())
            GTEST_SKIP() << "PyQGIS is not installed for /usr/bin/python3";
        socket = QStringLiteral("trekora-qgis-window-%1").arg(QCoreApplication::applicationPid());
        saved = qgetenv("TREKORA_QGIS_SOCKET");
        qputenv("TREKORA_QGIS_SOCKET", socket.toUtf8());
        Settings::set("proj", "proj", "32615");
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        stopQgis();
        QLocalServer::removeServer(socket);
        qputenv("TREKORA_QGIS_SOCKET", saved);
    }
    void stopQgis() {
        if (qgis.state() != QProcess::NotRunning) {
            qgis.kill();
            qgis.waitForFinished(10000);
        }
    }

    QString socket;
    QByteArray saved;
    QProcess qgis;
};

} // namespace

TEST_F(QgisWindowTest, RunningQgisIsTheHostUntilItGoesAndYieldsToTheMapWindow) {
    const QString error = test::startQgisDriver(qgis, socket, QStringLiteral("EPSG:32615"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    start();
    window->RefreshApplications();
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin / QGIS ");
    EXPECT_TRUE(window->menus().mnuArcMapLoad->menuAction()->isVisible());
    EXPECT_EQ(window->menus().mnuArcMapSave->title(), "&QGIS");
    ASSERT_TRUE(window->mapBridge());

    // The Map window, while open, is the host instead.
    window->menus().mnuMapWindow->trigger();
    ASSERT_TRUE(window->mapWindow().present());
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin / Map ");
    window->mapWindow().window()->close();
    window->RefreshApplications();
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin / QGIS ");

    // QGIS closes: the next check finds no host.
    stopQgis();
    window->RefreshApplications();
    EXPECT_EQ(window->windowTitle(), "Orvane - Garmin ");
    EXPECT_FALSE(window->mapBridge());
    EXPECT_FALSE(window->menus().mnuArcMapLoad->menuAction()->isVisible());
}
