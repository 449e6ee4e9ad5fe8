/*
 * Carries out START and STOP of real-time tracking and the steps that both position intakes share.
 * START resets the table and all per-session state, then opens the window and starts the
 * receiver's stream unless NMEA mode is on. STOP closes the window, stops the stream or returns to
 * NMEA controls, and clears the partners' live graphics. The shared steps project a position,
 * build its identifier, append its values to the table by column name, hand the row to the log,
 * and build the point text and LivePoint for the GIS hosts.
 */
#include "realtime/RealTimeTracking.h"

#include "core/TextConventions.h"
#include "realtime/RealTimeHosts.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

#include <limits>

namespace trekora::realtime {

RealTimeTracking::RealTimeTracking(GpsTable& table, TrackingHost& host, LogPrompts& prompts)
    : m_table(table), m_host(host), m_log(table, prompts) {}

void RealTimeTracking::setHosts(RealTimeHosts* hosts) {
    m_hosts = hosts;
    m_log.setHosts(hosts);
}

const QStringList& RealTimeTracking::rowFields() {
    // Built on the first call and shared by every later row, so the field list is read only once.
    static const QStringList fields = fieldNames(RecordType::RealTime);
    return fields;
}

// --- START and STOP -------------------------------------------------------------

void RealTimeTracking::mnuStartRealTime_Click() {
    m_host.waitForLinkFree();
    m_table.setCurrentRecordType(RecordType::RealTime);
    m_table.ResetTable();
    m_table.host().showTableArea();
    m_table.SetTableType(RecordType::RealTime);
    // Every START begins a fresh session: the acceptance history, both counters and the
    // once-per-session projection failure box all restart.
    m_acceptance.reset();
    m_logged = 0;
    m_beyondTable = 0;
    m_projectionFailureShown = false;
    DesktopPartners* partners = m_hosts ? m_hosts->partners() : nullptr;
    if (!partners || !partners->landviewPresent())
        m_host.leaveTopBand();
    m_host.openWindow();
    m_table.setRecordCounter(0);
    m_host.setRealTimeFlag(true);
    m_table.OptionClicked(RecordType::RealTime);
    m_host.setControls(ControlState::RealTimeStarted);
    // In NMEA mode positions arrive as sentences, so no PVT stream is requested.
    if (!m_host.nmeaMode())
        m_host.startPositionStream();
}

void RealTimeTracking::mnuStopRealTime_Click() {
    m_host.setControls(ControlState::RealTimeStopped);
    // The window's closing saves pending lines and polygons and, while the
    // flag is still set, runs this command once more.
    m_host.closeWindow();
    if (m_host.nmeaMode())
        m_host.setControls(ControlState::NmeaMode);
    else
        m_host.stopPositionStream();
    m_host.setRealTimeFlag(false);
    m_host.setMessage(QStringLiteral("Stopped Real Time Logging"));
    // Without a hosts object no partner or map display can hold live graphics to remove.
    if (!m_hosts)
        return;
    if (DesktopPartners* partners = m_hosts->partners()) {
        if (partners->arcviewPresent())
            partners->arcviewExecute(QStringLiteral("av.run(\"GPS.RemoveRealTimeGraphics\",\"\")"));
        if (partners->landviewPresent())
            partners->landviewStop();
    }
    if (LiveMapDisplay* map = m_hosts->mapDisplay())
        map->RT_Graphics_Delete();
}

void RealTimeTracking::windowOpened() {
    m_log.open();
    m_options = RealTimeOptions::read();
}

// The log is closed before the flag check, so pending lines and polygons are saved even when STOP
// has already run.
void RealTimeTracking::windowClosing() {
    m_log.close();
    m_options.write();
    if (m_host.realTimeFlag())
        mnuStopRealTime_Click();
}

// --- shared steps of both intakes ------------------------------------------------

ProjectedPosition RealTimeTracking::project(double longitude, double latitude) {
    ProjectedPosition p = m_host.project(longitude, latitude);
    // Records the result of the latest position only; the failure box is governed by the separate
    // once-per-session flag.
    m_projectionFailed = !p.ok;
    // A failed projection yields zero coordinates and empty texts, so the row gets empty projected
    // cells instead of stale or partial values.
    if (!p.ok) {
        p.x = p.y = 0;
        p.xText.clear();
        p.yText.clear();
    }
    return p;
}

void RealTimeTracking::reportProjectionFailure(const ProjectedPosition& projected) {
    // Once per tracking session: a box per position would bury the window
    // at ten positions a second.
    if (projected.ok || m_projectionFailureShown)
        return;
    m_projectionFailureShown = true;
    m_host.showProjectionFailure(projected.definition);
}

QString RealTimeTracking::nextIdent() const {
    // A full table keeps its counter; the log's identifiers go on counting.
    return QStringLiteral("rt") + QString::number(m_table.recordCounter() + m_beyondTable + 1);
}

LiveRow RealTimeTracking::appendRow(const QStringList& values, bool& appended) {
    LiveRow row;
    QStringList columns;
    QList<QStringView> views;
    const QStringList& fields = rowFields();
    // Values and fields are paired by index, so values past the end of the field list are dropped.
    for (qsizetype i = 0; i < values.size() && i < fields.size(); ++i) {
        const QString value = text::trim(values[i]);
        // The logged row keeps the trimmed text, while the table receives views of the untrimmed
        // values.
        row.values.insert(fields[i], value);
        // By name: the user's column order does not move the values.
        columns << QString::number(m_table.FindColumn(fields[i]));
        views << QStringView(values[i]);
    }
    // The column list is the table's column numbers joined with ';', one per value, in field
    // order.
    appended = m_table.AddRecordValues(views, columns.join(QLatin1Char(';')));
    if (appended)
        row.tableRow = m_table.grid().rows() - 1;
    else
        ++m_beyondTable;
    return row;
}

void RealTimeTracking::logPosition(const LiveRow& row) {
    // Counts every position handed to the log, whether or not the table took it.
    ++m_logged;
    if (m_log.SinglePointRequested)
        m_log.Save_Point(row);
    else
        m_log.Record_Point(row);
}

QString RealTimeTracking::pointText(const ProjectedPosition& projected, const QString& epe) const {
    // Six comma-separated parts: x, y, pan fraction, EPE, display mode and the pan flag, e.g.
    // "x,y,0.75,4.2,2,True".
    return text::format(projected.x, u"##0.00000000") + QLatin1Char(',') +
           text::format(projected.y, u"##0.00000000") + QLatin1Char(',') +
           text::numberText(m_options.panFraction()) + QLatin1Char(',') + epe + QLatin1Char(',') +
           QString::number(m_options.displayMode()) + QLatin1Char(',') +
           (m_options.panCheck ? QStringLiteral("True") : QStringLiteral("False"));
}

LivePoint RealTimeTracking::livePoint(double longitude, double latitude,
                                      const ProjectedPosition& projected, double epe,
                                      double azimuth) const {
    LivePoint p;
    p.longitude = longitude;
    p.latitude = latitude;
    p.x = projected.x;
    p.y = projected.y;
    p.panFraction = m_options.panFraction();
    p.epe = epe;
    p.displayMode = qint16(m_options.displayMode());
    p.panOn = m_options.panCheck;
    p.azimuth = azimuth;
    p.trackUp = m_options.trackUp;
    return p;
}

QString RealTimeTracking::arcviewPositionCommand(const QString& pointText) const {
    // The point text is sent inside braces as the argument list of the ArcView script call.
    return QStringLiteral("av.run(\"GPS.ReceiveGarminSentence\",{") + pointText +
           QStringLiteral("})");
}

} // namespace trekora::realtime
