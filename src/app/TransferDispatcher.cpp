/*
 * Starts waypoint, track and route downloads and turns each event the GPS link emits into table
 * rows, progress, connection updates or upload acknowledgements. A download resets the shared
 * TransferState and the record counter, then either reads a drive-mounted unit in one call or asks
 * the link to start. Over the link, onRecordCount sets the expected total, the on* handlers add
 * rows or lower that total for header and link records, and transferFinished leads to
 * endOfDownload. endOfDownload projects the rows, compares the counter with the expected total and
 * sets the outcome that quiet mode reads. m_dropped counts rows a full table refused and is reset
 * only when a download starts.
 */
#include "app/TransferDispatcher.h"

#include "app/ControlStates.h"
#include "app/DrivePort.h"
#include "app/FittingProjectionOffer.h"
#include "app/ProjectionMessages.h"
#include "app/ReceiverConnection.h"
#include "app/UploadSequencer.h"
#include "app/frmMain.h"
#include "core/UserInteraction.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

#include <QList>
#include <QLocale>
#include <QStringView>
#include <algorithm>
#include <limits>

namespace trekora {

namespace {

const QString kTitle = QStringLiteral("Trekora");
// Milliseconds a download or upload waits for an earlier transfer to release the link.
constexpr int kBusyWaitMs = 60000;

} // namespace

TransferDispatcher::TransferDispatcher(frmMain& window, GarminLink& link, TransferState& state,
                                       ReceiverConnection& connection, UploadSequencer& uploader)
    : m_window(window), m_link(link), m_state(state), m_connection(connection),
      m_uploader(uploader) {
    // Connected in the constructor, so the receiver's events are handled from the start, before
    // any download is asked for.
    listen();
}

void TransferDispatcher::mnuWDownload_Click() {
    download(RecordKind::Waypoint);
}

void TransferDispatcher::mnuTDownload_Click() {
    download(RecordKind::Track);
}

void TransferDispatcher::mnuRDownload_Click() {
    download(RecordKind::Route);
}

void TransferDispatcher::download(RecordKind kind) {
    const QString typeKey = recordTypeKey(kind);
    GpsTable& table = m_window.table();
    table.setCurrentRecordType(typeKey);
    // The download goes on after this wait whatever its result.
    m_window.session().waitUntilLinkFree(kBusyWaitMs);
    // Real-time intake blocks only track and route downloads. Returning here comes before any busy
    // flag is set, so nothing has to be undone.
    if (kind != RecordKind::Waypoint && m_window.session().realTimeActive())
        return;
    m_window.session().setTransferBusy(true);
    m_window.setBusy(true);
    m_window.Set_Controls(ControlState::TableHasRecords);
    table.ResetTable();
    m_window.showTableArea();
    table.SetTableType(typeKey);
    m_window.showTypeOption(typeKey);
    // Only route downloads leave the session's finished flag as it was; endOfDownload sets it to
    // true for every kind.
    if (kind != RecordKind::Route)
        m_window.session().setTransferFinished(false);
    // The expected total is replaced by the unit's count packet. The outcome starts as Complete,
    // and endOfDownload can lower it to Partial.
    m_state.expectedTotal = 0;
    m_state.outcome = TransferOutcome::Complete;
    m_dropped = 0;
    m_window.refreshTable();
    // A connected drive port takes precedence over the link; its download runs to the end in one
    // call and closes itself through endOfDownload.
    if (m_window.drivePort().connected()) {
        downloadFromDrive(kind);
        return;
    }
    switch (kind) {
    case RecordKind::Waypoint:
        m_link.DownloadWaypoints();
        break;
    case RecordKind::Track:
        m_link.DownloadTracks();
        break;
    case RecordKind::Route:
    // RealTime shares the route request.
    case RecordKind::RealTime:
        m_link.DownloadRoutes();
        break;
    }
}

// A unit that mounts as a drive: its GPX files give the count first and then
// the rows, and the download ends as one over the link does.
void TransferDispatcher::downloadFromDrive(RecordKind kind) {
    const DriveDownload got =
        m_window.drivePort().download(kind, [this](qint64 rows, qint64 total) {
            if (m_pace.due(int(rows), int(total)))
                m_window.showTransferProgress(int(rows), int(total));
        });
    // 32767, the largest value the int16 record counter can hold.
    constexpr qint64 kMaxCount = std::numeric_limits<std::int16_t>::max();
    // Keeping totals at half the int range means counter + m_dropped in endOfDownload stays within
    // int.
    constexpr qint64 kMaxInt = std::numeric_limits<int>::max() / 2;
    m_state.expectedTotal = int(std::min(got.total, kMaxInt));
    // For example, 40000 received rows leave the counter at 32767.
    m_window.table().setRecordCounter(std::int16_t(std::min(got.received, kMaxCount)));
    // A full table keeps what it took, as with a unit on the link; the rest
    // is counted for the message.
    const bool full = got.received >= kMaxCount && got.total > got.received;
    if (full)
        m_dropped = int(std::min(got.total - got.received, kMaxInt));
    // Failed is set after endOfDownload so that it overrides the Partial that endOfDownload may
    // have set.
    endOfDownload();
    // A file that could not be read has been reported; quiet mode must not
    // take what came before it as the unit's data.
    if (!got.ok && !full)
        m_state.outcome = TransferOutcome::Failed;
}

// Every event the receiver causes arrives here, inside or outside a
// download: records the unit sends on its own go to whatever table shows.
// Each handler first asks whether the unit speaks NMEA.
void TransferDispatcher::listen() {
    const GarminLink* link = &m_link;
    // The window is the context object of every connection, so Qt drops these lambdas, which
    // capture this, when the window is destroyed.
    const QObject* window = &m_window;
    using gps::TransferKind;
    QObject::connect(link, &GarminLink::transferStarted, window,
                     [this](TransferKind, quint16 count) {
                         if (!ignoring())
                             onRecordCount(count);
                     });
    QObject::connect(link, &GarminLink::productReceived, window,
                     [this](const ProductRecord& product) {
                         if (!ignoring())
                             m_connection.ShowProductData(product);
                     });
    QObject::connect(link, &GarminLink::capabilitiesReceived, window,
                     [this](const gps::Capabilities& capabilities) {
                         if (!ignoring())
                             m_connection.Receive_Protocol_Array(capabilities);
                     });
    QObject::connect(link, &GarminLink::dateTimeReceived, window,
                     [this](const DateTimeRecord& dateTime) {
                         if (!ignoring())
                             m_connection.ShowDateTime(dateTime);
                     });
    QObject::connect(link, &GarminLink::pvtReceived, window, [this](const PvtRecord&) {
        // PVT records are dropped unless setPvtHandler has installed a handler.
        if (!ignoring() && m_pvt)
            m_pvt();
    });
    QObject::connect(link, &GarminLink::positionReceived, window,
                     [this](const PositionRecord& position) {
                         if (!ignoring())
                             m_connection.ShowPosition(position);
                     });
    QObject::connect(link, &GarminLink::waypointReceived, window,
                     [this](const WaypointRecord& waypoint, gps::WaypointKind kind) {
                         if (!ignoring())
                             onWaypoint(waypoint, kind);
                     });
    QObject::connect(link, &GarminLink::trackHeaderReceived, window, [this](const TrackRecord&) {
        if (!ignoring())
            onTrackHeader();
    });
    QObject::connect(link, &GarminLink::trackPointReceived, window,
                     [this](const TrackRecord& point) {
                         if (!ignoring())
                             onTrackPoint(point);
                     });
    QObject::connect(link, &GarminLink::routeHeaderReceived, window,
                     [this](const RouteRecord& header) {
                         if (!ignoring())
                             onRouteHeader(header);
                     });
    QObject::connect(link, &GarminLink::routeLinkReceived, window, [this](const RouteRecord&) {
        if (!ignoring())
            onRouteLink();
    });
    QObject::connect(link, &GarminLink::transferFinished, window, [this](TransferKind) {
        // The transfer-complete packet ends a download made over the link.
        if (!ignoring())
            endOfDownload();
    });
    QObject::connect(link, &GarminLink::tallyReceived, window, [this] {
        if (!ignoring())
            onTally();
    });
    QObject::connect(link, &GarminLink::ackReceived, window, [this](quint8 kind) {
        // An upload over a serial port advances only through these acknowledgements.
        if (!ignoring())
            m_uploader.acknowledged(kind);
    });
}

bool TransferDispatcher::ignoring() const {
    // A case-sensitive match on the product ID; every handler in listen checks it before acting.
    return m_connection.info().productId == QLatin1String("NMEA");
}

void TransferDispatcher::onRecordCount(quint16 count) {
    // The count packet starts a new transfer, so rows counted before it are forgotten.
    m_window.table().setRecordCounter(0);
    m_state.expectedTotal = count;
    m_window.showTransferProgress(0, m_state.expectedTotal);
}

void TransferDispatcher::onTally() {
    // Counts one record without adding a row.
    GpsTable& table = m_window.table();
    table.setRecordCounter(static_cast<std::int16_t>(table.recordCounter() + 1));
}

gps::RowContext TransferDispatcher::rowContext() const {
    // Built afresh for each record, so a change of units or waypoint type applies from the next
    // row. symbols points at the member, which lives as long as the dispatcher.
    gps::RowContext context;
    context.meters = m_window.unitsMeters();
    context.d103Symbols = gps::usesD103Numbering(m_link.WaypointType());
    context.symbols = &m_symbols;
    context.model = gps::modelText(m_connection.info().desc1);
    return context;
}

void TransferDispatcher::addRow(const QStringList& values) {
    // A full table keeps what it has; the rest of the transfer still has to
    // be read off the link, and is counted for the one message at the end.
    if (m_window.table().recordCounter() == std::numeric_limits<std::int16_t>::max()) {
        ++m_dropped;
        return;
    }
    // The views point into values, which outlives the AddRecordValues call.
    QList<QStringView> views;
    views.reserve(values.size());
    for (const QString& v : values)
        views.append(v);
    m_window.table().AddRecordValues(views, {});
}

void TransferDispatcher::showProgress(const QString& what) {
    const std::int16_t counter = m_window.table().recordCounter();
    // The status text changes with every record; the bar only when m_pace says it is due.
    m_window.Set_Msg(QStringLiteral("Received %1 of %2 ").arg(counter).arg(m_state.expectedTotal) +
                     what);
    if (m_pace.due(counter, m_state.expectedTotal))
        m_window.showTransferProgress(counter, m_state.expectedTotal);
}

void TransferDispatcher::onWaypoint(const WaypointRecord& waypoint, gps::WaypointKind kind) {
    // Proximity waypoints become ordinary waypoint rows.
    switch (kind) {
    case gps::WaypointKind::Waypoint:
    case gps::WaypointKind::Proximity:
        // currentKind tracks the packet type being received until endOfDownload sets it back to 0.
        m_state.currentKind = kind == gps::WaypointKind::Waypoint ? m_link.PidWaypoint()
                                                                  : m_link.PidProximityWaypoint();
        addRow(gps::waypointValues(waypoint, rowContext()));
        showProgress(QStringLiteral("waypoints"));
        return;
    case gps::WaypointKind::RoutePoint: {
        m_state.currentKind = m_link.PidRouteWaypoint();
        // The point's waypoint cells are combined with the stored route header. newRoute is passed
        // and then cleared, so only the first point after a header is given it as new.
        const QStringList values = gps::waypointValues(waypoint, rowContext());
        addRow(gps::routePointValues(values, m_state.newRoute, m_state.routeHeader));
        m_state.newRoute = false;
        showProgress(QStringLiteral("route points"));
        return;
    }
    }
}

void TransferDispatcher::onTrackHeader() {
    m_state.currentKind = m_link.PidTrackHeader();
    // A header adds no row, so it is taken out of the expected total. For example, a count of 12
    // with 2 headers and 10 points leaves 10 to match the counter.
    --m_state.expectedTotal;
}

void TransferDispatcher::onTrackPoint(const TrackRecord& point) {
    m_state.currentKind = m_link.PidTrackPoint();
    addRow(gps::trackPointValues(point, point.ident, rowContext()));
    showProgress(QStringLiteral("track points"));
}

void TransferDispatcher::onRouteHeader(const RouteRecord& header) {
    m_state.currentKind = m_link.PidRouteHeader();
    // The header's values are kept for the route points that follow it.
    m_state.routeHeader = gps::routeHeaderValues(header, m_link.RouteHeaderType());
    m_state.newRoute = true;
    --m_state.expectedTotal;
}

void TransferDispatcher::onRouteLink() {
    m_state.currentKind = m_link.PidRouteLink();
    // Links add no rows either. A route of 1 header, 5 points and 4 links has a count of 10 and
    // leaves 5 expected.
    --m_state.expectedTotal;
}

void TransferDispatcher::projectDownload(GpsTable& table) {
    // The defaults are "ran, no problem", and an empty table keeps them.
    m_state.projectionProblem.clear();
    m_state.projectionRan = true;
    if (!table.hasRecords())
        return;
    // Rows PROJ cannot convert keep blank projected cells, never 0, 0; the
    // outcome is kept for quiet mode, which must not write such rows as
    // complete.
    const TableProjection projection = projectTableRows(table, true);
    reportTableProjection(projection);
    if (projection.complete())
        return;
    // projectionRan stays true only if some rows were converted. The problem then names the
    // unfilled rows; when nothing converted, it gives the projection status instead.
    m_state.projectionRan = projection.converted();
    m_state.projectionProblem = projection.converted() ? describeUnfilledRows(projection, true)
                                                       : projection.status.description;
}

void TransferDispatcher::endOfDownload() {
    // The end of an upload is acknowledged, not sent; a transfer-complete
    // packet always closes a download.
    m_window.session().setTransferBusy(false);
    GpsTable& table = m_window.table();
    projectDownload(table);
    m_window.resetBusy();
    m_window.endTransferProgress();
    m_window.refreshTable();
    const std::int16_t counter = table.recordCounter();
    // The count message always comes before any problem message.
    userInteraction().message(QStringLiteral("Received %1 records.").arg(counter), kTitle);
    // A fixed English locale groups digits with commas whatever the system locale is, e.g. 32767
    // becomes "32,767".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString problem;
    // A full table is reported in place of a count mismatch, because the dropped rows would make
    // the counts differ anyway.
    if (m_dropped > 0)
        problem = QStringLiteral("Table is Full: %1 of %2 records kept")
                      .arg(english.toString(int(counter)), english.toString(counter + m_dropped));
    else if (counter != m_state.expectedTotal)
        problem =
            QStringLiteral("Error - Record counts don't match") +
            QStringLiteral("\r\nGPS claims to have sent %1 records.").arg(m_state.expectedTotal);
    // Either problem makes the outcome Partial. A drive download can still raise it to Failed
    // afterwards.
    if (!problem.isEmpty())
        m_state.outcome = TransferOutcome::Partial;
    m_window.session().setTransferFinished(true);
    if (!problem.isEmpty())
        userInteraction().message(problem, kTitle, Buttons::Ok, Icon::Critical);
    m_state.currentKind = 0;
    // Runs after every download, including an empty one.
    offerFittingProjection(m_window);
}

} // namespace trekora
