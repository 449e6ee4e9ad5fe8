#pragma once

#include "hosts/QgisHost.h"

#include <QElapsedTimer>

namespace trekora {

// QGIS with the program's plugin as a candidate map host: the main window's
// host check asks it each time whether QGIS is there. A check costs nothing
// while no QGIS runs (the socket is missing); a QGIS that takes its time
// over the hello is asked again only after a pause, so the program does not
// stall at every check.
class QgisLink {
public:
    QgisLink();

    // The QGIS host while a compatible plugin answers, else nullptr.
    hosts::MapHost* host();

private:
    hosts::QgisHost m_host;
    QElapsedTimer m_slowSince;
};

} // namespace trekora
