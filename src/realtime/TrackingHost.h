#pragma once

#include "core/ControlState.h"
#include "gps/GarminRecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What real-time tracking needs from the program around it: the main
// window's labels, status line, control states and commands, the receiver,
// the real-time window, the projection and the clock. The main window
// implements it; tests use a scripted host.

namespace trekora::realtime {

class RealTimeHosts;

// One position projected into the current projection.
struct ProjectedPosition {
    bool ok = false; // false: the projection failed for this position
    double x = 0;
    double y = 0;
    QString xText; // as the projection returned them, for the labels
    QString yText;
    QString definition; // the projection's definition, for the failure message
};

class TrackingHost {
public:
    virtual ~TrackingHost() = default;

    // --- the receiver -------------------------------------------------------
    // The link busy flag of transfers, which also guards the host step.
    virtual bool linkBusy() const = 0;
    virtual void setLinkBusy(bool busy) = 0;
    // Waits, letting events run, until no transfer holds the link.
    virtual void waitForLinkFree() = 0;
    virtual bool nmeaMode() const = 0;
    virtual void startPositionStream() = 0;
    virtual void stopPositionStream() = 0;
    // The receiver's date and time (asked for every accepted PVT position).
    virtual std::optional<DateTimeRecord> requestDateTime() = 0;
    // The real-time flag (the receiver refresh sets it briefly too).
    virtual bool realTimeFlag() const = 0;
    virtual void setRealTimeFlag(bool on) = 0;

    // --- the main window ----------------------------------------------------
    virtual void setControls(ControlState state) = 0;
    virtual void setMessage(const QString& text) = 0;
    virtual bool stopCommandEnabled() const = 0;
    virtual bool metersTicked() const = 0;
    // Takes the main window out of the always-on-top band.
    virtual void leaveTopBand() = 0;
    // lbllat, lbllon; lblAlt; lblepe.
    virtual void showPosition(const QString& latitude, const QString& longitude) = 0;
    virtual void showAltitude(const QString& text) = 0;
    virtual void showEpe(const QString& text) = 0;
    // The receiver shows itself as an NMEA unit (product "NMEA", "NMEA Mode").
    virtual void showNmeaMode() = 0;
    // The information window's date and time labels.
    virtual void showDate(const QString& text) = 0;
    virtual void showTime(const QString& text) = 0;
    // The projection failure message box.
    virtual void showProjectionFailure(const QString& definition) = 0;
    // The temporary shapefile path of the desktop partner exchange.
    virtual QString temporaryShapefile() const = 0;

    // --- the real-time window -----------------------------------------------
    // Opens it (minimised in quiet or minimize mode).
    virtual void openWindow() = 0;
    // Closes it if open; its closing calls RealTimeTracking::windowClosing.
    virtual void closeWindow() = 0;
    // lblProjX, lblProjY; the GIS display frame and the track-up box.
    virtual void showProjected(const QString& x, const QString& y) = 0;
    virtual void enableGisDisplay(bool gisPresent, bool trackUpAvailable) = 0;

    // --- the rest -----------------------------------------------------------
    virtual ProjectedPosition project(double longitude, double latitude) = 0;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

} // namespace trekora::realtime
