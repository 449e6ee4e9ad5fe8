#pragma once

#include "hosts/CArcMap.h"
#include "hosts/HostsTestSupport.h"
#include "hosts/QgisHost.h"
#include "support/QgisDriver.h"

#include <QJsonObject>
#include <QProcess>
#include <memory>

namespace trekora::test {

// QGIS without its window (qgis_host_driver.py under the system Python),
// serving the bridge plugin on a socket of its own, with the program's QGIS
// host connected to it and the map bridge over that host. Without PyQGIS
// on the machine the tests are skipped; with it, they must pass.
class QgisFixture : public TestEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the driver; `crs` is the map's system ("" none).
    void startQgis(const QString& crs = QStringLiteral("EPSG:32615"));
    // A request to the driver, test requests included.
    QJsonValue ask(const QString& op, const QJsonObject& args = {});
    // What QGIS shows now: {"layers", "annotations", "canvas"}.
    QJsonObject inspect();
    // The annotation items of a graphics layer ("" the basic graphics).
    QJsonArray annotations(const QString& layer);
    // The project layer named `name`, or an empty object.
    QJsonObject layer(const QString& name);

    QString socket;
    QProcess qgisProcess;
    RecordingHost app;
    std::unique_ptr<hosts::QgisHost> host;
    std::unique_ptr<hosts::CArcMap> bridge;
};

} // namespace trekora::test
