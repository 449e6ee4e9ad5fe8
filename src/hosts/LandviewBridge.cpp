/*
 * Sends Landview its menu requests and live messages through the partner channel, reading
 * coordinates and records from the host's table. Most requests go through request. It first calls
 * LV_Connect so each numbered message carries a fresh number, then pokes code, number and suffix,
 * then lets events run. Bulk data such as the user list is written to a file in the exchange
 * folder before the short message that names it. When Landview cannot be reached, cannotReach
 * shows a critical message box.
 */
#include "hosts/LandviewBridge.h"

#include "core/CodePage.h"
#include "core/TextConventions.h"
#include "hosts/BusNames.h"
#include "hosts/LandviewFiles.h"
#include "io/IoContext.h"
#include "table/GpsTable.h"

#include <QSaveFile>

namespace trekora::hosts {

namespace {

const QString kNotFoundTitle = QStringLiteral("LandView Not Found");
const QString kNotFoundText =
    QStringLiteral("Landview not found.  To use Landview functionality make ") + QLatin1Char('\n') +
    QStringLiteral("sure Landview is open and the Garmin extension is loaded");
const QString kNoLatLong = QStringLiteral("Could not find proper fields (lat,long)");

// A cell as a number and back, as the messages carry coordinates.
QString numberOf(const QString& cell) {
    // Parses the cell as a number and writes it back, so the coordinate sent is the number's own
    // text rather than the cell's.
    return text::numberText(text::val(cell));
}

} // namespace

int landviewColumn(const GpsTable& table, const QString& name) {
    const DataGrid& grid = table.grid();
    // Column 0 is skipped and only the header row is read. The comparison is exact and
    // case-sensitive, and the first matching column wins.
    for (int c = 1; c <= 9 && c < grid.cols(); ++c)
        if (grid.textView(0, c) == name)
            return c;
    return -1;
}

LandviewBridge::LandviewBridge(PartnerChannel& channel, BridgeHost& host, QString exchangeFolder)
    : m_channel(channel), m_host(host), m_folder(std::move(exchangeFolder)) {
    // An empty folder stays empty, so callers can still test for a missing exchange folder.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

bool LandviewBridge::LV_Exists(bool showMessage) {
    if (m_channel.present(Partner::Landview))
        return true;
    if (showMessage)
        m_host.tell(kNotFoundText, kNotFoundTitle);
    return false;
}

bool LandviewBridge::LV_Connect() {
    // The number goes up even when Landview is absent, so a failed attempt still uses up a number.
    ++m_messageNumber;
    return m_channel.present(Partner::Landview);
}

bool LandviewBridge::poke(const QString& text, Delivery delivery) {
    return m_channel.poke(QString::fromLatin1(bus::kLandviewItem), text, delivery);
}

bool LandviewBridge::request(const QString& code, const QString& suffix, bool letEventsRun) {
    if (!LV_Connect())
        return false;
    // n() already holds the number LV_Connect just raised: the first request "SCL" after start
    // goes out as "SCL1".
    const bool taken = poke(code + n() + suffix);
    if (letEventsRun)
        m_host.letEventsRun();
    return taken;
}

void LandviewBridge::cannotReach(bool coordinates) {
    m_host.tell(coordinates
                    ? QStringLiteral("Error Trying to Communicate Coordinates with Landview")
                    : QStringLiteral("Error Trying to Communicate with Landview"),
                QStringLiteral("Communication Error"), Buttons::Ok, Icon::Critical);
}

void LandviewBridge::emptyTableAndRequest(const QString& code, bool coordinates) {
    // The table is emptied before the request is sent, and it stays empty when Landview cannot be
    // reached.
    m_host.runCommand(HostCommand::EmptyTable);
    if (!request(code))
        cannotReach(coordinates);
}

void LandviewBridge::loadCurrentLocation() {
    emptyTableAndRequest(QStringLiteral("SCL"), true);
}

void LandviewBridge::loadUserList() {
    emptyTableAndRequest(QStringLiteral("SUL"), true);
}

void LandviewBridge::loadMeasureTool() {
    emptyTableAndRequest(QStringLiteral("SMS"), false);
}

void LandviewBridge::loadLayer() {
    emptyTableAndRequest(QStringLiteral("LLL"), false);
}

void LandviewBridge::saveCurrentLocation() {
    const GpsTable& table = m_host.io().table;
    const int lat = landviewColumn(table, QStringLiteral("lat"));
    const int lon = landviewColumn(table, QStringLiteral("long"));
    if (lat < 0 || lon < 0) {
        m_host.tell(kNoLatLong, QString());
        return;
    }
    // GetRowRange gives the first and last selected rows; anything but a single row is refused.
    const auto [first, last] = table.GetRowRange();
    if (last - first + 1 != 1) {
        m_host.tell(QStringLiteral("You must have one record in the table selected"), QString());
        return;
    }
    const DataGrid& grid = table.grid();
    // Latitude first.
    if (!request(QStringLiteral("TCL"), QLatin1Char(',') + numberOf(grid.text(first, lat)) +
                                            QLatin1Char(',') + numberOf(grid.text(first, lon))))
        cannotReach(true);
}

void LandviewBridge::saveUserList() {
    const GpsTable& table = m_host.io().table;
    const int lat = landviewColumn(table, QStringLiteral("lat"));
    const int lon = landviewColumn(table, QStringLiteral("long"));
    // ident and comment fall back, comment first to a "type" column, and both finally to column 1,
    // so only lat and long are required.
    int ident = landviewColumn(table, QStringLiteral("ident"));
    int comment = landviewColumn(table, QStringLiteral("comment"));
    if (comment < 0)
        comment = landviewColumn(table, QStringLiteral("type"));
    if (comment < 0)
        comment = 1;
    if (ident < 0)
        ident = 1;
    if (lat < 0 || lon < 0) {
        m_host.tell(kNoLatLong, QString());
        return;
    }
    if (!table.hasRecords()) {
        m_host.tell(QStringLiteral("No records - Did Not Save to Landview User List"), QString());
        return;
    }
    const auto [first, last] = table.GetRowRange();
    const DataGrid& grid = table.grid();
    QString lines;
    // Each selected row becomes one line ending in CR LF; rows past the grid's end are skipped.
    for (int r = first; r <= last && r < grid.rows(); ++r)
        lines += userListLine(grid.text(r, lat), grid.text(r, lon), grid.text(r, ident),
                              grid.text(r, comment), r) +
                 QStringLiteral("\r\n");
    // Replaced whole: Landview never reads half a list.
    QSaveFile file(tempFile());
    // The list is written as Windows-1252 bytes, not as UTF-8.
    const QByteArray bytes = codepage::encode(lines, CodePage::Windows1252);
    // With no exchange folder the write counts as failed before any file is opened. commit only
    // replaces the file once every byte has been written.
    if (m_folder.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        m_host.tell(QStringLiteral("Could not write temporary file"), QString());
        return;
    }
    // Landview is told to read the list only after the file is in place.
    if (!request(QStringLiteral("DUL,DoUserList")))
        cannotReach(true);
}

void LandviewBridge::saveMeasureTool(bool polygon) {
    // Events are not let run afterwards here. The message looks like "MEA5,Polygon".
    if (!request(QStringLiteral("MEA"),
                 polygon ? QStringLiteral(",Polygon") : QStringLiteral(",Line"), false))
        cannotReach(false);
}

void LandviewBridge::saveLayer() {
    if (!request(QStringLiteral("LLS")))
        cannotReach(false);
}

void LandviewBridge::sendPosition(const QString& pointText) {
    // There is no LV_Connect here, so the position reuses the current message number. Posted
    // delivery with its result ignored means a lost position is not reported.
    poke(QStringLiteral("TCL") + n() + QLatin1Char(',') + pointText, Delivery::Posted);
    m_host.letEventsRun();
}

void LandviewBridge::sendStop() {
    // These notices carry no message number and do not raise it.
    poke(QStringLiteral("RTC"), Delivery::Posted);
    m_host.letEventsRun();
}

void LandviewBridge::sendResponse(bool result) {
    poke(QStringLiteral("RESPONSE,") + (result ? QStringLiteral("True") : QStringLiteral("False")));
    m_host.letEventsRun();
}

void LandviewBridge::sendEnd() {
    poke(QStringLiteral("END"));
    m_host.letEventsRun();
}

} // namespace trekora::hosts
