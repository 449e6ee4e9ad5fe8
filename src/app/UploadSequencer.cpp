/*
 * Uploads the selected rows, or all rows, of the table to the receiver as waypoints, a track or a
 * route. UploadTable fixes the row range and the totals in TransferState and sends the record
 * count. On a serial port (Port() non-zero), each later record is sent from acknowledged when the
 * unit answers the packet before it; over USB, one loop sends every record and then transfer
 * complete. Each Send_* method reads cells of m_state.uploadRow through cell, fills the link's
 * shared record and moves to the next row through countSent, while endOfRows and outOfRange end
 * the transfer. finish or stop clear the busy flags, and the outcome tells quiet mode whether the
 * upload was complete, partial or failed.
 */
#include "app/UploadSequencer.h"

#include "app/DrivePort.h"
#include "app/EventWait.h"
#include "app/ProjectionMessages.h"
#include "app/frmMain.h"
#include "core/TextConventions.h"
#include "core/UserInteraction.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "gps/ShortNames.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

namespace trekora {

namespace {

const QString kTitle = QStringLiteral("Trekora");
constexpr int kBusyWaitMs = 60000;
// Used by length to turn feet in the table into the metres the record holds.
constexpr double kMetresPerFoot = 0.3048;

std::int16_t int16Of(double value) {
    // A value that toInt16 cannot give becomes 0, as does one in int32Of.
    return text::toInt16(value).value_or(0);
}

std::int32_t int32Of(double value) {
    return text::toInt32(value).value_or(0);
}

bool isTrue(const QString& cell) {
    // Flag cells are true when they hold the text true; surrounding spaces are ignored.
    return text::sameText(text::trim(cell), u"true");
}

} // namespace

UploadSequencer::UploadSequencer(frmMain& window, GarminLink& link, TransferState& state)
    : m_window(window), m_link(link), m_state(state) {}

void UploadSequencer::mnuWUpload_Click() {
    // Waypoint and track uploads share UploadTable, which takes the kind from the table's current
    // record type.
    UploadTable();
}

void UploadSequencer::mnuTUpload_Click() {
    UploadTable();
}

void UploadSequencer::mnuRUpload_Click() {
    // Both route flags are cleared so the first row begins a route without a pending link.
    m_window.table().setCurrentRecordType(RecordType::Route);
    m_state.routeHeaderSent = false;
    m_state.routeLinkPending = false;
    UploadTable();
}

void UploadSequencer::refuse() {
    // Marks the upload as failed and then releases the busy state.
    m_state.outcome = TransferOutcome::Failed;
    stop();
}

void UploadSequencer::stop() {
    // Releases the session and the window without a completion message, and leaves the outcome as
    // it is.
    m_window.resetBusy();
    m_window.endTransferProgress();
    m_window.session().setTransferBusy(false);
    m_window.session().setTransferFinished(true);
}

bool UploadSequencer::checkLatLong() {
    GpsTable& table = m_window.table();
    // Interactive uploads use the shared check, which may ask the user to fix the coordinates.
    if (!m_window.quietMode())
        return CheckLatLongBeforeUpload(table);
    // Quiet tasks ask nothing: the coordinates must be there already.
    const int lat = table.FindColumn(QStringLiteral("lat"));
    const int lon = table.FindColumn(QStringLiteral("long"));
    // Both columns must be found at index 1 or above, and every record must have numbers in them.
    if (lat >= 1 && lon >= 1 && table.hasRecords() &&
        table.ColumnsFilled(table.grid(), {lat, lon}, QStringLiteral("number")))
        return true;
    m_window.quietReport(
        QStringLiteral("Lat/Long fields must contain valid values.  Please set Lat/Long values ") +
        QStringLiteral("and try again."));
    return false;
}

void UploadSequencer::fitNamesToReceiver() {
    // Route tables are fitted to the route waypoint type, and all other tables to the waypoint
    // type.
    const QString type = m_window.table().currentRecordKind() == RecordKind::Route
                             ? m_link.RouteWaypointType()
                             : m_link.WaypointType();
    const int length = gps::identLength(type);
    GpsTable& table = m_window.table();
    const int col = table.FindColumn(QStringLiteral("ident"));
    // With no ident length or no ident column, the names are sent unchanged.
    if (length < 1 || col < 0)
        return;
    DataGrid& grid = table.grid();
    QStringList names;
    for (int row = m_state.firstRow; row <= m_state.lastRow; ++row) {
        const QString ident = grid.text(row, col);
        // A blank ident becomes WPT plus its row number, as fillWaypoint would name it (row 7
        // gives WPT7), so shortening sees the names that will actually be sent.
        names << (ident.isEmpty() ? QStringLiteral("WPT%1").arg(row) : ident);
    }
    const QStringList fitted = gps::shortNames(names, length);
    int changed = 0;
    for (int i = 0; i < fitted.size(); ++i) {
        const int row = m_state.firstRow + i;
        // Cells already holding the fitted name are left alone. Only names that shortNames altered
        // are counted, so a blank cell filled with an unaltered WPT name is written but not
        // reported.
        if (fitted[i] == grid.text(row, col))
            continue;
        if (fitted[i] != names[i])
            ++changed;
        grid.setText(row, col, fitted[i]);
    }
    if (changed == 0)
        return;
    m_window.refreshTable();
    userInteraction().message(
        (changed == 1 ? QStringLiteral("1 waypoint name was")
                      : QStringLiteral("%1 waypoint names were").arg(changed)) +
            QStringLiteral(" shortened or changed to suit the GPS (at most %1 capital letters "
                           "and digits, each name different). The table shows the names sent.")
                .arg(length),
        kTitle);
}

int UploadSequencer::trackHeaderCount() const {
    // Models without a track header type get no headers.
    if (text::trim(m_link.TrackHeaderType()).isEmpty())
        return 0;
    // A serial upload sends one header before the first point; over USB a
    // header goes before every row that starts a segment.
    if (m_link.Port() != 0)
        return 1;
    const GpsTable& table = m_window.table();
    const int segCol = table.FindColumn(QStringLiteral("new_seg"));
    int headers = 0;
    // Counts rows whose new_seg is true, matching the loop in UploadTable. For example, rows 1 to
    // 5 with new_seg on rows 1 and 4 give 2. With no new_seg column the count is 0.
    for (int row = m_state.firstRow; segCol >= 0 && row <= m_state.lastRow; ++row)
        if (isTrue(table.grid().text(row, segCol)))
            ++headers;
    return headers;
}

void UploadSequencer::UploadTable() {
    m_window.session().waitUntilLinkFree(kBusyWaitMs);
    m_window.session().setTransferBusy(true);
    m_window.session().setTransferFinished(false);
    m_window.setBusy(true);

    GpsTable& table = m_window.table();
    m_counter = 0;
    const GpsTable::Selection selection = table.selection();
    if (selection.count < 1) {
        // With no selection, every data row is sent; grid row 0 is the header row. For example, a
        // grid of 11 rows gives a total of 10, rows 1 to 10.
        m_total = table.grid().rows() - 1;
        table.ClearSelection();
        m_state.firstRow = 1;
        m_state.lastRow = m_total;
    } else {
        // A selection of rows 3 to 7 gives 5.
        m_total = selection.last - selection.first + 1;
        m_state.firstRow = selection.first;
        m_state.lastRow = selection.last;
    }
    m_state.uploadRow = m_state.firstRow;
    m_ended = false;
    m_rangeError = false;
    m_state.expectedTotal = m_total;
    m_state.outcome = TransferOutcome::Complete;

    // No rows or rejected coordinates end the upload as failed before anything is sent.
    if (m_total < 1 || !checkLatLong()) {
        refuse();
        return;
    }
    // A connected drive port takes precedence over the link.
    if (m_window.drivePort().connected()) {
        uploadToDrive();
        return;
    }
    int n = m_total;
    // A table with no record kind is sent as waypoints.
    switch (table.currentRecordKind().value_or(RecordKind::Waypoint)) {
    case RecordKind::Track:
        if (text::trim(m_link.TrackProtocol()).isEmpty()) {
            userInteraction().message(
                QStringLiteral("This model does not support Track transfers."), kTitle);
            refuse();
            return;
        }
        m_state.currentKind = m_link.PidTrackPoint();
        // The count covers every record between it and transfer complete.
        n = m_total + trackHeaderCount();
        break;
    case RecordKind::Route:
        m_state.currentKind = m_link.PidRouteWaypoint();
        // Each route row costs a waypoint and a link, so 4 rows announce 8 records.
        n = 2 * m_total;
        fitNamesToReceiver();
        break;
    case RecordKind::Waypoint:
    case RecordKind::RealTime:
        m_state.currentKind = m_link.PidWaypoint();
        fitNamesToReceiver();
        break;
    }
    m_window.showTransferProgress(0, m_total);
    // The count is sent as int16.
    m_link.SendRecordCount(static_cast<qint16>(n));
    // On a serial port the rest is driven by acknowledged, starting from the unit's answer to the
    // count.
    if (m_link.Port() != 0)
        return;

    // USB: no acknowledgements, every packet in one loop; a route row takes
    // two steps (its waypoint and the link after it), a track row one.
    const int segCol = table.FindColumn(QStringLiteral("new_seg"));
    // Track headers go out inside the same step as their point, so only routes take more than one
    // step per row.
    const int steps = m_state.currentKind == m_link.PidRouteWaypoint() ? n : m_total;
    for (int i = 0; i < steps; ++i) {
        if (m_state.currentKind == m_link.PidWaypoint()) {
            Send_Waypoint();
        } else if (m_state.currentKind == m_link.PidTrackPoint()) {
            // An uploadRow of 0 is treated as row 1, as in endOfRows.
            const int row = std::max(1, m_state.uploadRow);
            // A header goes before each row whose new_seg is true, provided the model has a header
            // type; this is the count trackHeaderCount added.
            if (!text::trim(m_link.TrackHeaderType()).isEmpty() && segCol >= 0 &&
                row < table.grid().rows() && isTrue(table.grid().text(row, segCol))) {
                m_state.uploadRow = row;
                sendTrackHeaderRecord();
            }
            Send_Track_Point();
        } else {
            Send_Route_Point();
        }
        // endOfRows or outOfRange has already sent transfer complete, so it is not sent a second
        // time.
        if (m_ended)
            break;
    }
    if (!m_ended)
        m_link.SendTransferComplete();
    // After a range error, stop keeps the Partial or Failed outcome and shows no completion
    // message.
    if (m_rangeError)
        stop();
    else
        finish();
}

// A unit that mounts as a drive takes the rows as one new GPX file; the
// messages are those of an upload over the link.
void UploadSequencer::uploadToDrive() {
    // currentKind decides which message finish shows.
    switch (m_window.table().currentRecordKind().value_or(RecordKind::Waypoint)) {
    case RecordKind::Track:
        m_state.currentKind = m_link.PidTrackPoint();
        break;
    case RecordKind::Route:
        m_state.currentKind = m_link.PidRouteWaypoint();
        break;
    case RecordKind::Waypoint:
    case RecordKind::RealTime:
        m_state.currentKind = m_link.PidWaypoint();
        break;
    }
    m_window.showTransferProgress(0, m_total);
    // An empty result from the drive upload is treated as failure.
    if (m_window.drivePort().upload().isEmpty()) {
        refuse();
        return;
    }
    // All rows are counted as sent at once, since the file holds them all.
    m_counter = m_total;
    m_window.showTransferProgress(m_total, m_total);
    finish();
}

void UploadSequencer::finish() {
    m_window.session().setTransferBusy(false);
    m_window.resetBusy();
    m_window.endTransferProgress();
    const quint8 kind = m_state.currentKind;
    // The message depends on currentKind; any other kind leaves the status text unchanged.
    if (kind == m_link.PidWaypoint())
        m_window.Set_Msg(
            QStringLiteral("Transfer Complete. %1 Waypoints uploaded.").arg(m_counter));
    else if (kind == m_link.PidTrackPoint())
        m_window.Set_Msg(
            QStringLiteral("Transfer Complete.  A Track consisting of %1 points has been uploaded.")
                .arg(m_counter));
    else if (kind == m_link.PidRouteWaypoint())
        m_window.Set_Msg(
            QStringLiteral("Transfer Complete.  A Route consisting of %1 points has been uploaded.")
                .arg(m_counter));
    m_window.session().setTransferFinished(true);
}

void UploadSequencer::acknowledged(quint8 a) {
    GarminLink& g = m_link;
    const bool busy = m_window.session().transferBusy();
    // The count's acknowledgement starts the first record. Tracks begin with a header, or with a
    // point when the model has no header type.
    if (a == g.PidRecords()) {
        if (m_state.currentKind == g.PidWaypoint())
            Send_Waypoint();
        else if (m_state.currentKind == g.PidTrackPoint())
            Send_Track_Header();
        else if (m_state.currentKind == g.PidRouteWaypoint())
            Send_Route_Point();
    } else if (a == g.PidWaypoint()) {
        // Each acknowledgement sends the next record while the session is busy. Once finish or
        // stop has cleared busy, the only answer is transfer complete.
        busy ? Send_Waypoint() : g.SendTransferComplete();
    } else if (a == g.PidTrackHeader() || a == g.PidTrackPoint()) {
        busy ? Send_Track_Point() : g.SendTransferComplete();
    } else if (a == g.PidRouteHeader() || a == g.PidRouteWaypoint() || a == g.PidRouteLink()) {
        busy ? Send_Route_Point() : g.SendTransferComplete();
    } else if (a == g.PidTransferComplete()) {
        const quint8 kind = m_state.currentKind;
        // finish runs only for upload kinds, but the finished flag is set for any kind.
        if (kind == g.PidWaypoint() || kind == g.PidTrackPoint() || kind == g.PidRouteWaypoint())
            finish();
        m_window.session().setTransferFinished(true);
    }
}

QString UploadSequencer::cell(const QString& field) const {
    const GpsTable& table = m_window.table();
    const int col = table.FindColumn(field);
    const int row = m_state.uploadRow;
    // The value is empty when the column is missing or the row is outside the data rows 1 to
    // rows-1.
    if (col < 0 || row < 1 || row >= table.grid().rows())
        return {};
    return table.grid().text(row, col);
}

double UploadSequencer::number(const QString& field) const {
    return text::val(cell(field));
}

float UploadSequencer::length(const QString& field) const {
    const double value = number(field);
    // For example, 100 feet in a table not set to metres gives 30.48.
    return static_cast<float>(m_window.unitsMeters() ? value : value * kMetresPerFoot);
}

bool UploadSequencer::endOfRows() {
    // An uploadRow of 0 is taken as row 1.
    if (m_state.uploadRow == 0)
        m_state.uploadRow = 1;
    // Passing the last row ends the transfer. For example, with lastRow 10, reaching row 11 sends
    // transfer complete.
    if (m_state.uploadRow == m_state.lastRow + 1) {
        m_link.SendTransferComplete();
        m_ended = true;
        return true;
    }
    return false;
}

bool UploadSequencer::outOfRange() {
    const double lat = number(QStringLiteral("lat"));
    const double lon = number(QStringLiteral("long"));
    // Both ranges include their bounds, so latitude 90 passes and 91 fails.
    if (lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180)
        return false;
    userInteraction().message(
        QStringLiteral("Lat/Long values out of range in record %1").arg(m_state.uploadRow), kTitle,
        Buttons::Ok, Icon::Critical);
    m_link.SendTransferComplete();
    m_ended = true;
    m_rangeError = true;
    // The outcome is Partial if any row was already sent before the bad one, and Failed if none
    // was.
    m_state.outcome = m_counter > 0 ? TransferOutcome::Partial : TransferOutcome::Failed;
    return true;
}

void UploadSequencer::countSent() {
    ++m_counter;
    // The row advances after the record has been filled and before it is sent, so the next call
    // reads the next row.
    ++m_state.uploadRow;
    m_window.Set_Msg(QStringLiteral("Uploaded %1 of %2").arg(m_counter).arg(m_total));
    if (m_pace.due(m_counter, m_total))
        m_window.showTransferProgress(m_counter, m_total);
}

void UploadSequencer::fillWaypoint(bool translateSymbol) {
    WaypointRecord& w = m_link.WaypointRecord();
    // The record is reset first, so no field from the previous row is carried over.
    w = WaypointRecord{};
    w.ident = cell(QStringLiteral("ident"));
    if (w.ident.isEmpty())
        w.ident = QStringLiteral("WPT%1").arg(m_state.uploadRow);
    w.latitude = number(QStringLiteral("lat"));
    w.longitude = number(QStringLiteral("long"));
    w.comment = cell(QStringLiteral("comment"));
    w.display = int16Of(number(QStringLiteral("display")));
    const QString symbol = cell(QStringLiteral("symbol"));
    // Route points send the symbol cell as a number. Waypoints use code 18 when the cell is empty,
    // and on D103 models a symbol name is translated through m_symbols.
    if (!translateSymbol)
        w.symbol = int16Of(text::val(symbol));
    else if (symbol.isEmpty())
        w.symbol = 18;
    else if (gps::usesD103Numbering(m_link.WaypointType()))
        w.symbol = m_symbols.d103Code(symbol);
    else
        w.symbol = int16Of(text::val(symbol));
    w.unused1 = int32Of(number(QStringLiteral("unused1")));
    w.prox_index = int16Of(number(QStringLiteral("prox_index")));
    w.color = int32Of(number(QStringLiteral("color")));
    w.dist = length(QStringLiteral("dist"));
    w.altitude = length(QStringLiteral("altitude"));
    w.depth = length(QStringLiteral("depth"));
    w.wpt_class = int16Of(number(QStringLiteral("wpt_class")));
    w.sub_class = cell(QStringLiteral("sub_class"));
    w.attrib = int16Of(number(QStringLiteral("attrib")));
    w.link = cell(QStringLiteral("link"));
    w.state = cell(QStringLiteral("state"));
    w.country = cell(QStringLiteral("country"));
    w.city = cell(QStringLiteral("city"));
    w.address = cell(QStringLiteral("address"));
    w.facility = cell(QStringLiteral("facility"));
    w.crossroad = cell(QStringLiteral("crossroad"));
    w.unused2 = int32Of(number(QStringLiteral("unused2")));
    w.ete = int32Of(number(QStringLiteral("ete")));
    w.dtype = int16Of(number(QStringLiteral("dtype")));
}

void UploadSequencer::Send_Waypoint() {
    if (endOfRows() || outOfRange())
        return;
    fillWaypoint(true);
    countSent();
    m_link.SendWaypoint();
}

void UploadSequencer::Send_Track_Header() {
    // Without a header type, the first acknowledgement goes straight to a point.
    if (text::trim(m_link.TrackHeaderType()).isEmpty()) {
        Send_Track_Point();
        return;
    }
    // An uploadRow of 0 is taken as row 1, as in endOfRows.
    if (m_state.uploadRow == 0)
        m_state.uploadRow = 1;
    sendTrackHeaderRecord();
}

void UploadSequencer::sendTrackHeaderRecord() {
    // The table keeps no track name: every uploaded track is the active log.
    TrackRecord& t = m_link.TrackRecord();
    t.ident = QStringLiteral("ACTIVE LOG");
    const QString display = cell(QStringLiteral("display"));
    // Reads the display and color of the current row. Display is on when the cell is empty, holds
    // true, or holds a non-zero number.
    t.display = display.isEmpty() || isTrue(display) || text::val(display) != 0;
    t.color = static_cast<std::uint8_t>(int32Of(number(QStringLiteral("color"))));
    m_link.SendTrackHeader();
}

void UploadSequencer::Send_Track_Point() {
    if (endOfRows() || outOfRange())
        return;
    TrackRecord& t = m_link.TrackRecord();
    // Sets only the point's own fields on the link's shared track record.
    t.new_segment = isTrue(cell(QStringLiteral("new_seg")));
    t.latitude = number(QStringLiteral("lat"));
    t.longitude = number(QStringLiteral("long"));
    const QString time = cell(QStringLiteral("time"));
    // A blank time stays empty; any other value is sent as number text.
    t.time = text::trim(time).isEmpty() ? QString() : text::numberText(text::val(time));
    t.altitude = length(QStringLiteral("altitude"));
    t.depth = length(QStringLiteral("depth"));
    countSent();
    m_link.SendTrackPoint();
}

void UploadSequencer::Send_Route_Header() {
    // Reads the current row without advancing it, so the next call sends that row's waypoint.
    RouteRecord& r = m_link.RouteRecord();
    r.route_ident = cell(QStringLiteral("rident"));
    r.route_number = int16Of(number(QStringLiteral("rnumber")));
    r.route_comment = cell(QStringLiteral("rcmnt"));
    m_link.SendRouteHeader();
}

// Each call sends one packet. For rows A (new_seg) and B, the calls send the header, waypoint A, a
// link, waypoint B, and then transfer complete.
void UploadSequencer::Send_Route_Point() {
    if (endOfRows())
        return;
    // routeHeaderSent is checked first, so the new_seg row that is read again after its header is
    // not taken as a new route a second time.
    if (m_state.routeHeaderSent) {
        m_state.routeHeaderSent = false;
    } else if (isTrue(cell(QStringLiteral("new_seg")))) {
        // A new route: no link joins it to the one before, and its header
        // goes out once.
        m_state.routeHeaderSent = true;
        m_state.routeLinkPending = false;
        Send_Route_Header();
        return;
    }
    if (m_state.routeLinkPending) {
        RouteRecord& r = m_link.RouteRecord();
        // A link carries only its class; the ident and subclass are cleared.
        r.link_class = 3;
        r.link_ident.clear();
        r.link_subclass.clear();
        m_state.routeLinkPending = false;
        m_link.SendRouteLink();
        return;
    }
    // The waypoint just sent is followed by a link on the next call, unless the next row starts a
    // new route.
    m_state.routeLinkPending = true;
    fillWaypoint(false);
    countSent();
    m_link.SendRouteWaypoint();
}

} // namespace trekora
