#pragma once

#include <QString>
#include <QtGlobal>

// The GIS programs a live position is handed to. The real-time intake and the
// logging window call these; the host bridges (src/hosts) implement them and
// the application wires them in. Until a bridge exists, "no host present" is
// the answer, so the intake runs the same code with or without partners.

namespace trekora::realtime {

// One accepted live position as the map display takes it.
struct LivePoint {
    double longitude = 0;
    double latitude = 0;
    double x = 0; // projected, the row's x_proj
    double y = 0; // projected, the row's y_proj
    double panFraction = 0.75;
    double epe = 0;
    qint16 displayMode = 0; // 2: leave a trail of arrows, 0: one arrow
    bool panOn = true;
    double azimuth = 0; // direction of travel, degrees counter-clockwise from east
    double unused = 0;
    bool trackUp = false;
};

// The map host's live display and layer refresh (the map bridge object).
class LiveMapDisplay {
public:
    virtual ~LiveMapDisplay() = default;
    virtual bool RT_SendPoint(const LivePoint& point) = 0;
    virtual void RT_Graphics_Delete() = 0;
    // A logging shapefile was created or appended to.
    virtual void Save_ToShapefile(const QString& path) = 0;
    virtual void Refresh_DataFrame() = 0;
};

// The desktop partners reached through the message channel: ArcView takes
// command texts, Landview takes pokes numbered by its bridge.
class DesktopPartners {
public:
    virtual ~DesktopPartners() = default;
    virtual bool arcviewPresent() = 0;
    virtual void arcviewExecute(const QString& command) = 0;
    virtual bool landviewPresent() = 0;
    // "TCL" + message number + "," + point text.
    virtual void landviewSendPosition(const QString& pointText) = 0;
    // "RTC".
    virtual void landviewStop() = 0;
};

// What the intake asks for each position. Null pointers mean no such host is
// present; the getters are asked anew for every position because hosts come
// and go while tracking runs.
class RealTimeHosts {
public:
    virtual ~RealTimeHosts() = default;
    virtual LiveMapDisplay* mapDisplay() { return nullptr; }
    virtual DesktopPartners* partners() { return nullptr; }
};

} // namespace trekora::realtime
