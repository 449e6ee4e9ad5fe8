#pragma once

#include "realtime/LogPrompts.h"
#include "realtime/RealTimeHosts.h"
#include "realtime/RealTimeTracking.h"
#include "realtime/TrackingHost.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace trekora {

class frmMain;
class frmRealTime;

// Real-time tracking in the program: the main window's START and STOP
// commands, the receiver's positions and sentences into the intakes, and
// the real-time window. It is the intakes' host: their labels, status line,
// control states and questions go to the windows here.
class RealTimeController : public QObject,
                           public realtime::TrackingHost,
                           public realtime::LogPrompts {
    Q_OBJECT
public:
    explicit RealTimeController(frmMain& window);
    ~RealTimeController() override;

    realtime::RealTimeTracking& tracking() { return *m_tracking; }
    // The real-time window, once START has opened it (else null).
    frmRealTime* window() const;
    // The GIS hosts positions go to; none until the bridges install theirs.
    void setHosts(realtime::RealTimeHosts* hosts);

    void mnuStartRealTime_Click();
    void mnuStopRealTime_Click();
    // The program exits: the window closes as on STOP.
    void unload();

    // --- TrackingHost -----------------------------------------------------------
    bool linkBusy() const override;
    void setLinkBusy(bool busy) override { m_hostStep = busy; }
    void waitForLinkFree() override;
    bool nmeaMode() const override;
    void startPositionStream() override;
    void stopPositionStream() override;
    std::optional<DateTimeRecord> requestDateTime() override;
    bool realTimeFlag() const override;
    void setRealTimeFlag(bool on) override;
    void setControls(ControlState state) override;
    void setMessage(const QString& text) override;
    bool stopCommandEnabled() const override;
    bool metersTicked() const override;
    void leaveTopBand() override;
    void showPosition(const QString& latitude, const QString& longitude) override;
    void showAltitude(const QString& text) override;
    void showEpe(const QString& text) override;
    void showNmeaMode() override;
    void showDate(const QString& text) override;
    void showTime(const QString& text) override;
    void showProjectionFailure(const QString& definition) override;
    QString temporaryShapefile() const override;
    void openWindow() override;
    void closeWindow() override;
    void showProjected(const QString& x, const QString& y) override;
    void enableGisDisplay(bool gisPresent, bool trackUpAvailable) override;
    realtime::ProjectedPosition project(double longitude, double latitude) override;

    // --- LogPrompts ---------------------------------------------------------------
    QString inputText(const QString& prompt, const QString& title,
                      const QString& defaultText) override;
    void errorBox(const QString& text) override;

private:
    frmMain& m_window;
    realtime::RealTimeHosts m_noHosts;
    std::unique_ptr<realtime::RealTimeTracking> m_tracking;
    QPointer<frmRealTime> m_realTimeWindow;
    bool m_hostStep = false;
};

} // namespace trekora
