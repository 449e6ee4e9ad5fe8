/*
 * Runs the main window's receiver-link commands. mnuOpen_Click tries a unit that mounts as a drive
 * first, then the serial link. It asks for product data and ends in the NotConnected, Connected or
 * NmeaMode control state, depending on whether a product id came back and whether that id is NMEA.
 * The packet dispatcher's callbacks fill m_info, and mnuOpen_Click reads m_info.productId straight
 * after RequestProductData returns. Link problems are put to the user through askAboutLink.
 * abandonTransfer puts the shared TransferState and the session's busy and finished flags into a
 * failed end.
 */
#include "app/ReceiverConnection.h"

#include "app/ControlStates.h"
#include "app/DrivePort.h"
#include "app/EventWait.h"
#include "app/StartupSettings.h"
#include "app/frmMain.h"
#include "core/Settings.h"
#include "core/TextConventions.h"
#include "core/UserInteraction.h"
#include "gps/DeviceInfo.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "gps/SerialPorts.h"
#include "proj/CurrentProjection.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

#include <QAction>

namespace trekora {

namespace {

const QString kTitle = QStringLiteral("Trekora");
const QString kNmea = QStringLiteral("NMEA");
const QString k4800 = QStringLiteral("4800,N,8,1");
// The longest ReturnInfo waits for the link to become free: 30000 ms, i.e. 30 seconds.
constexpr int kBusyWaitMs = 30000;

// Turns the leading number of a settings string into text, e.g. "4800,N,8,1" gives 4800.
QString rateText(const QString& settings) {
    return text::numberText(text::val(settings));
}

} // namespace

ReceiverConnection::ReceiverConnection(frmMain& window, GarminLink& link, TransferState& state)
    : m_window(window), m_link(link), m_state(state) {}

void ReceiverConnection::mnuOpen_Click() {
    // A unit that mounts as a drive has no link to open.
    if (m_window.drivePort().open(m_window.portIndex()))
        return;
    // The state of any earlier connection is cleared first, so an NMEA flag from the last unit
    // does not carry over; onLine sets it again if sentences arrive.
    m_window.session().setRealTimeActive(false);
    m_nmeaMode = false;
    m_window.session().setConnection(ReceiverSession::Connection::Connecting);
    m_window.Set_Controls(ControlState::NotConnected);
    m_window.Set_Msg(QStringLiteral("Trying to Connect Using Baud Rate: ") +
                     rateText(m_window.serialSettings()));
    // The busy state stays set until the attempt ends: failConnect and both successful endings
    // below clear it.
    m_window.setBusy(true);

    const int port = m_window.portIndex();
    // Only indexes of 1 and up are checked against the system's ports.
    if (port >= 1 && !gps::SerialPorts::portUsable(port)) {
        userInteraction().message(QStringLiteral("Port %1 does not exist").arg(port), kTitle,
                                  Buttons::Ok, Icon::Critical);
        failConnect();
        return;
    }
    m_link.setPort(static_cast<qint16>(port));
    m_link.setSettings(m_window.serialSettings());
    if (!m_link.OpenPort()) {
        failConnect();
        return;
    }
    m_link.RequestProductData();
    m_window.Set_Msg(QString());
    // An empty product id means no product record was handled during the request.
    if (m_info.productId.isEmpty()) {
        userInteraction().message(
            QStringLiteral("GPS on com port %1 failed to initialze.").arg(m_link.Port()) +
                QStringLiteral("Check the following: ") + QLatin1Char('\n') +
                QStringLiteral("  1) Your GPS is turned on") + QLatin1Char('\n') +
                QStringLiteral("  2) The proper port number is set") + QLatin1Char('\n') +
                QStringLiteral("  3) Active Sync is disabled on your machine (PDA users)"),
            kTitle, Buttons::Ok, Icon::Critical);
        failConnect();
        return;
    }
    // The lines already received decide whether the unit speaks NMEA.
    waitLettingEventsRun([] { return false; }, 0);
    // The settings are read back from the link after opening, shown in the window and saved under
    // port/Settings for the next start.
    m_window.setSerialSettings(m_link.Settings());
    Settings::set("port", "Settings", m_link.Settings());
    // A unit speaking the Garmin protocol gets a date and time request and a short position burst,
    // started and stopped around a pause, before the post-connect query.
    if (m_info.productId != kNmea) {
        m_link.RequestDateTime();
        m_link.StartPositionStream();
        m_link.Pause(50);
        m_link.StopPositionStream();
        m_link.PostConnectQuery();
        m_window.session().setConnection(ReceiverSession::Connection::Connected);
        m_window.Set_Controls(ControlState::Connected);
        m_window.setBusy(false);
        m_window.Set_Msg(QStringLiteral("Projection: ") + getProjectionName());
        return;
    }
    // In NMEA mode only real-time records are offered, so that record type is shown and selected
    // in the table.
    if (!m_window.quietMode())
        userInteraction().message(
            QStringLiteral("Your GPS is in NMEA mode.  For upload/download ") +
                QStringLiteral("capabilities") + QStringLiteral("\r\n") +
                QStringLiteral("switch the GPS's Interface Mode to ") +
                QStringLiteral("'GARMIN', then reconnect."),
            kTitle);
    m_window.setBusy(false);
    m_window.session().setConnection(ReceiverSession::Connection::Connected);
    m_window.menus().mnuClosePort->setEnabled(true);
    m_window.Set_Controls(ControlState::NmeaMode);
    m_window.showTypeOption(RecordType::RealTime);
    m_window.table().OptionClicked(RecordType::RealTime);
    m_nmeaMode = true;
}

// Every failed step of mnuOpen_Click ends here: the port is closed whether or not it opened, and
// the busy state set at the start is cleared.
void ReceiverConnection::failConnect() {
    m_window.session().setConnection(ReceiverSession::Connection::NotConnected);
    m_window.Set_Controls(ControlState::NotConnected);
    m_link.ClosePort();
    m_window.setBusy(false);
}

// Both the serial link and the drive port are closed, since either one may be the open connection.
void ReceiverConnection::mnuClose_Click() {
    m_window.Set_Msg(QStringLiteral("GPS Connection has been closed"));
    m_link.ClosePort();
    m_window.drivePort().close();
    m_window.session().setConnection(ReceiverSession::Connection::NotConnected);
    m_window.Set_Controls(ControlState::NotConnected);
    m_window.resetBusy();
    m_window.endTransferProgress();
}

// The old connection is closed before the new index is marked and saved under port/port, and only
// then is the link opened again.
void ReceiverConnection::mnuPort_Click(int index) {
    mnuClose_Click();
    m_window.drivePort().forget();
    m_window.markPort(index);
    Settings::set("port", "port", QString::number(index));
    mnuOpen_Click();
}

// Example: choosing 9600 while the link is open at 19200 calls ChangeBaudRate. If that fails, the
// rate the link reports is used instead and entry 1 is marked. If either rate is 4800, or the link
// is closed, the choice is simply stored.
void ReceiverConnection::mnuBaud_Click(int index) {
    m_window.setBusy(true);
    const QString wanted = serialSettingsOfBaudIndex(index);
    QString current = m_window.serialSettings();
    int marked = index;
    // A closed link has no rate to change: the choice is kept for the next
    // connection, as with NMEA's 4800.
    if (wanted != k4800 && current != k4800 && m_link.isOpen()) {
        if (m_link.ChangeBaudRate(text::val(wanted))) {
            current = wanted;
        } else {
            // A failed change falls back to the rate the link reports. A reported 0 returns at
            // once and leaves the window's settings and the baud mark as they were.
            const qint32 rate = m_link.CurrentBaudRate(current);
            current = QString::number(rate) + QStringLiteral(",N,8,1");
            if (text::val(current) == 0) {
                m_window.setBusy(false);
                return;
            }
            if (current != wanted)
                userInteraction().message(QStringLiteral("Unable to change baud rate to ") +
                                              wanted + QStringLiteral(". Negotiated ") + current,
                                          kTitle);
            // After a failed change the baud menu marks entry 1, not the chosen index, even when
            // the negotiated rate equals the wanted one.
            marked = 1;
        }
    } else {
        current = wanted;
    }
    m_window.setSerialSettings(current);
    m_window.markBaud(marked);
    Settings::set("port", "Settings", current);
    m_window.setBusy(false);
    m_window.Set_Msg(QStringLiteral("Set Baud Rate to ") + rateText(current));
}

// Aborts any transfer, clears the transfer kind and the real-time and busy flags, then closes and
// reopens the port. The connection state changes only when the reopen fails.
void ReceiverConnection::ResetLink() {
    m_state.currentKind = 0;
    m_link.AbortTransfer();
    m_link.Pause(2);
    m_link.ClosePort();
    m_window.session().setRealTimeActive(false);
    m_window.session().setTransferBusy(false);
    m_window.endTransferProgress();
    if (!m_link.OpenPort()) {
        // The receiver cannot be reached again: say so instead of offering
        // commands that need it.
        m_window.session().setConnection(ReceiverSession::Connection::NotConnected);
        m_window.Set_Controls(ControlState::NotConnected);
    }
}

// The reset also clears the window's busy state and the message panel.
void ReceiverConnection::mnuReset_Click() {
    ResetLink();
    m_window.resetBusy();
    m_window.Set_Msg(QString());
}

// The product, date and time, and info requests go out only after the wait; the real-time flag is
// raised around a short position burst, so one position can reach ShowPosition.
void ReceiverConnection::ReturnInfo() {
    m_window.session().waitUntilLinkFree(kBusyWaitMs);
    m_link.RequestProductData();
    m_link.RequestDateTime();
    m_link.InfoQuery();
    m_window.session().setRealTimeActive(true);
    m_link.StartPositionStream();
    m_link.Pause(1);
    m_link.StopPositionStream();
    m_window.session().setRealTimeActive(false);
}

// The id is stored as "PID " followed by the number. The capability table is rebuilt from the link
// each time product data arrives.
void ReceiverConnection::ShowProductData(const ProductRecord& product) {
    m_info.productId = QStringLiteral("PID %1").arg(product.product_id);
    m_info.desc1 = product.description1;
    m_info.desc2 = product.description2;
    m_window.showReceiverDescription(product.description1 + QLatin1Char(' ') +
                                     product.description2);
    m_screenShotCapable = gps::screenShotCapable(product);
    Receive_Protocol_Array(m_link.capabilities());
}

// The table's protocol, header and data columns go to format1, format2 and format3 in that order.
void ReceiverConnection::Receive_Protocol_Array(const gps::Capabilities& capabilities) {
    const gps::CapabilityColumns table = gps::capabilityTable(capabilities);
    m_info.format1 = table.protocols;
    m_info.format2 = table.headers;
    m_info.format3 = table.data;
}

void ReceiverConnection::ShowDateTime(const DateTimeRecord& dateTime) {
    m_info.date = gps::dateText(dateTime);
    m_info.time = gps::timeText(dateTime);
}

// Both values are given eight decimals, with two integer places for latitude and three for
// longitude.
void ReceiverConnection::ShowPosition(const PositionRecord& position) {
    m_window.showPosition(text::format(position.latitude, u"##.00000000"),
                          text::format(position.longitude, u"###.00000000"));
}

// Lines that are not NMEA are ignored. An NMEA line sets the mode flag and the mode text, but
// productId changes only through markNmeaProduct.
void ReceiverConnection::onLine(const QString& line) {
    if (!gps::isNmeaLine(line))
        return;
    m_nmeaMode = true;
    m_info.mode = kNmea;
}

void ReceiverConnection::markNmeaProduct() {
    m_info.productId = kNmea;
}

// In quiet mode a plain Ok notice answers Ok and any other choice answers Cancel. Outside quiet
// mode every question except a plain Ok carries a warning icon.
Answer ReceiverConnection::askAboutLink(const QString& message, Buttons buttons) {
    // Quiet tasks have nobody to ask: the problem is reported and the
    // transfer given up, so that the calling script learns of it at once.
    if (m_window.quietMode()) {
        m_window.quietReport(message);
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    return userInteraction().message(message, kTitle, buttons,
                                     buttons == Buttons::Ok ? Icon::None : Icon::Warning);
}

void ReceiverConnection::abandonTransfer() {
    // When no transfer is busy and the last one has already finished, nothing changes, so a second
    // call for the same failure does nothing.
    if (!m_window.session().transferBusy() && m_window.session().transferFinished())
        return;
    m_state.currentKind = 0;
    m_state.outcome = TransferOutcome::Failed;
    m_window.session().setTransferBusy(false);
    m_window.session().setTransferFinished(true);
    m_window.resetBusy();
    m_window.endTransferProgress();
}

// The code is passed by reference: for DeviceLost the user's answer goes back to the link through
// it. Codes not listed are ignored.
void ReceiverConnection::onLinkProblem(qint16& code, const QString& message,
                                       const QByteArray& packet) {
    switch (code) {
    case GarminLink::NotAcknowledged:
    case GarminLink::NotUnderstood: {
        if (m_nmeaMode) {
            askAboutLink(message, Buttons::Ok);
            // A unit in NMEA mode never answers a packet: nothing can finish
            // a transfer that waits for one.
            if (m_window.quietMode())
                abandonTransfer();
            return;
        }
        // Retry sends the same packet again. Cancel ends the transfer, closes the connection and
        // clears the real-time flag.
        if (askAboutLink(message, Buttons::RetryCancel) == Answer::Retry) {
            m_link.ResendPacket(packet);
            return;
        }
        abandonTransfer();
        mnuClose_Click();
        m_window.session().setRealTimeActive(false);
        return;
    }
    // Ok lets the transfer go on; only Cancel aborts it at the link and marks it failed.
    case GarminLink::TransferStopped:
        if (askAboutLink(message, Buttons::OkCancel) == Answer::Cancel) {
            m_window.session().setRealTimeActive(false);
            m_link.AbortTransfer();
            abandonTransfer();
        }
        return;
    case GarminLink::DeviceLost:
        if (askAboutLink(message, Buttons::RetryCancel) == Answer::Retry) {
            // Retry is handed back to the link through code, and the connection stays as it is.
            code = GarminLink::kAnswerRetry;
            return;
        }
        code = GarminLink::kAnswerCancel;
        // The link closes the port on this answer; the window says so too.
        abandonTransfer();
        mnuClose_Click();
        m_window.session().setRealTimeActive(false);
        return;
    default:
        return;
    }
}

// The four counts are kept in m_info as decimal text.
void ReceiverConnection::onDataCounts(qint32 waypoints, qint32 proximity, qint32 routePoints,
                                      qint32 trackPoints) {
    m_info.waypoints = QString::number(waypoints);
    m_info.proximityWaypoints = QString::number(proximity);
    m_info.routePoints = QString::number(routePoints);
    m_info.trackPoints = QString::number(trackPoints);
}

} // namespace trekora
