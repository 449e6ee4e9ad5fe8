#pragma once

#include "realtime/AcceptanceRule.h"
#include "realtime/RealTimeLog.h"
#include "realtime/RealTimeOptions.h"
#include "realtime/SentenceStore.h"
#include "realtime/TrackingHost.h"

#include <QStringList>

// Real-time tracking: START and STOP, and the two intakes that turn live
// positions into real-time rows of the GPS data table, into logged points,
// lines and polygons, and into positions for the GIS hosts.
//
// Positions come from the receiver's PVT records (onPvt) or from its NMEA
// sentences (onSentence). Each position is projected, tested against the
// tolerances, appended to the table and handed to the logging layers. A
// full table does not stop the log: the position is logged from its own
// values and the status line says the table is full.
//
// Single thread: everything runs in the link's event handlers. STOP closes
// the real-time window, whose closing runs STOP once more, nested; both
// runs carry out every step, as the window and the menu expect.

namespace trekora {
class GpsTable;
struct PvtRecord;
} // namespace trekora

namespace trekora::realtime {

class LogPrompts;
class RealTimeHosts;
struct LivePoint;

class RealTimeTracking {
public:
    RealTimeTracking(GpsTable& table, TrackingHost& host, LogPrompts& prompts);

    // The GIS hosts positions go to (null: none present).
    void setHosts(RealTimeHosts* hosts);

    RealTimeLog& log() { return m_log; }
    RealTimeOptions& options() { return m_options; }
    const AcceptanceRule& acceptance() const { return m_acceptance; }
    const SentenceStore& sentenceStore() const { return m_store; }
    bool running() const { return m_host.realTimeFlag(); }
    // Positions logged since START, the table's full or not.
    qint64 loggedPositions() const { return m_logged; }

    void mnuStartRealTime_Click();
    void mnuStopRealTime_Click();
    // The real-time window opens and closes (the window calls these).
    void windowOpened();
    void windowClosing();

    // One PVT record of the position stream.
    void onPvt(const PvtRecord& pvt);
    // One NMEA sentence; every malformed part is skipped.
    void onSentence(const QString& sentence);

    // The row's field order: the real-time field list.
    static const QStringList& rowFields();

private:
    // Projects a position; a failure is reported once per tracking session
    // (reportProjectionFailure) and gives empty coordinates, never 0,0.
    ProjectedPosition project(double longitude, double latitude);
    void reportProjectionFailure(const ProjectedPosition& projected);
    // Appends the row (values in rowFields() order); the row as logged.
    LiveRow appendRow(const QStringList& values, bool& appended);
    void logPosition(const LiveRow& row);
    QString pointText(const ProjectedPosition& projected, const QString& epe) const;
    LivePoint livePoint(double longitude, double latitude, const ProjectedPosition& projected,
                        double epe, double azimuth) const;
    QString nextIdent() const;
    void pvtHostStep(const LivePoint& point, const QString& pointText, bool projected);
    // The NMEA host step; false when the desktop partner asked to stop.
    bool nmeaHostStep(const LivePoint& point, const QString& pointText, bool projected);
    QString arcviewPositionCommand(const QString& pointText) const;

    GpsTable& m_table;
    TrackingHost& m_host;
    RealTimeHosts* m_hosts = nullptr;
    RealTimeLog m_log;
    RealTimeOptions m_options;
    AcceptanceRule m_acceptance;
    SentenceStore m_store;
    qint64 m_logged = 0;
    qint64 m_beyondTable = 0; // positions logged that the full table could not take
    bool m_projectionFailureShown = false;
    bool m_projectionFailed = false;
};

} // namespace trekora::realtime
