/*
 * Opens and closes the receiver link and sends everything that goes out to it: requests,
 * downloads, record uploads and the baud rate change. OpenPort builds a PacketLink (USB for port
 * 0, a serial transport otherwise), connects its signals to the incoming handlers and resets the
 * session flags those handlers set. A request that must have its answer before it returns runs
 * waitUntil, a nested event loop that the incoming handlers end through checkWaits once the flags
 * they set make its condition true. Uploads encode the current record with the data type named in
 * the capabilities, falling back to the classic type numbers, and the link's acknowledgements
 * advance the caller's upload.
 */
#include "gps/GarminLink.h"

#include "gps/SerialPorts.h"
#include "gps/link/SerialLink.h"
#include "gps/link/UsbLink.h"
#include "gps/protocol/ByteIO.h"
#include "gps/protocol/DataTypes.h"
#include "gps/transport/DeviceAddress.h"
#include "gps/transport/SerialTransport.h"

#include <QEventLoop>
#include <cmath>

namespace trekora {

using gps::Packet;
namespace pid = gps::pid;
namespace cmd = gps::cmd;

namespace {

// Units answer a rate request with the rate their divisor gives (115385 for
// 115200); a rate this close to the wanted one is taken as the wanted one.
constexpr double kRateTolerance = 0.03;

} // namespace

// Builds the two-byte payload used by commands, record counts and transfer-complete packets,
// written by ByteWriter's u16.
QByteArray GarminLink::u16Data(quint16 value) {
    QByteArray data;
    gps::ByteWriter(data).u16(value);
    return data;
}

// A blank capability (only spaces counts as blank) means the receiver named no type, so the
// fallback is used: typeOr("", 100) gives 100, while a named type goes through dataTypeNumber.
int GarminLink::typeOr(const QString& type, int fallback) {
    return type.trimmed().isEmpty() ? fallback : gps::dataTypeNumber(type);
}

// Both timers are single-shot. The transfer timer is restarted by each packet of a running
// transfer, so it fires only after a silence of transferStallMs. The settle timer fires once,
// productSettleMs after the product data, and ends RequestProductData's wait for units that send
// no protocol array.
GarminLink::GarminLink(QObject* parent) : QObject(parent) {
    m_transferTimer.setSingleShot(true);
    connect(&m_transferTimer, &QTimer::timeout, this, &GarminLink::onTransferStalled);
    m_productSettleTimer.setSingleShot(true);
    connect(&m_productSettleTimer, &QTimer::timeout, this, &GarminLink::finishProductData);
}

GarminLink::~GarminLink() {
    // Nested waits return at once; they check that the component still lives.
    for (ActiveWait* wait : m_waits)
        wait->loop->quit();
    // With the list empty, checkWaits has nothing left to touch; each waitUntil sees through its
    // QPointer that the component is gone and returns without removing its entry.
    m_waits.clear();
    dropLink();
}

// ---------------------------------------------------------------- the port

bool GarminLink::isOpen() const {
    return m_link && m_link->isOpen();
}

// Port 0 always means USB. Ports 1 and up are looked up through SerialPorts::devicePath, and a
// port without a path gives no link, so OpenPort returns false without a problem report.
gps::PacketLink* GarminLink::createLink() {
    if (m_port == 0)
        return new gps::UsbLink(this);
    const QString path = gps::SerialPorts::devicePath(m_port);
    if (path.isEmpty())
        return nullptr;
    return createSerialLink(path);
}

// The ack timeout and the retry count come from the current Timing when the link is built, so a
// later setTiming reaches only links built after it, apart from the retry count ChangeBaudRate
// puts back.
gps::PacketLink* GarminLink::createSerialLink(const QString& path) {
    auto transport = gps::createTransport(path, gps::SerialSettings::parse(m_settings));
    auto* link = new gps::SerialLink(std::move(transport), this);
    link->setAckTimeout(m_timing.ackTimeoutMs);
    link->setRetries(m_timing.retries);
    return link;
}

// Every signal of the link goes to an incoming handler; dropLink disconnects them again.
void GarminLink::attachLink(gps::PacketLink* link) {
    m_link = link;
    connect(link, &gps::PacketLink::packetReceived, this, &GarminLink::onPacket);
    connect(link, &gps::PacketLink::acknowledged, this, &GarminLink::onAcknowledged);
    connect(link, &gps::PacketLink::lineReceived, this, &GarminLink::onLine);
    connect(link, &gps::PacketLink::sendFailed, this, &GarminLink::onSendFailed);
    connect(link, &gps::PacketLink::lost, this, &GarminLink::onLinkLost);
}

void GarminLink::dropLink() {
    if (!m_link)
        return;
    // Disconnected before closing, so nothing the closing link emits reaches the handlers.
    m_link->disconnect(this);
    m_link->close();
    // The link may be the sender of the signal being handled: delete later.
    m_link->deleteLater();
    m_link = nullptr;
}

// Clears what one connection learned or started, so a reopened port waits for fresh product data
// and no old transfer or screen image carries on. m_ids, m_caps and the records are kept until new
// packets replace them.
void GarminLink::resetSessionState() {
    m_productSeen = m_productSettled = m_capsSeen = m_dateTimeSeen = m_nmeaSeen = false;
    m_transfer = Transfer::None;
    m_transferTimer.stop();
    m_productSettleTimer.stop();
    m_screen.reset();
    m_screenWanted = false;
}

// Every call starts from scratch: any old link is dropped and the session reset, even when the
// same port is opened again.
bool GarminLink::OpenPort() {
    dropLink();
    resetSessionState();
    gps::PacketLink* link = createLink();
    if (!link)
        return false;
    attachLink(link);
    if (!link->open()) {
        // Kept so that reportUnopenedSource can show the reason of the latest failed attempt.
        m_openError = link->errorText();
        dropLink();
        if (m_port != 0)
            return reportUnopenedSource(m_openError);
        // The kernel's serial driver may have claimed the unit: its tty
        // then serves as a serial port.
        const QString tty = gps::SerialPorts::receiverTty();
        if (tty.isEmpty())
            return false;
        link = createSerialLink(tty);
        attachLink(link);
        if (!link->open()) {
            dropLink();
            return false;
        }
    }
    // The rate the transport runs at is written back into the settings text, so Settings() reports
    // the rate in use.
    if (auto* serial = qobject_cast<gps::SerialLink*>(link)) {
        auto settings = gps::SerialSettings::parse(m_settings);
        settings.baudRate = serial->transport().baudRate();
        m_settings = settings.text();
    }
    return true;
}

// A serial port that cannot be opened fails quietly, as the connect
// procedure expects. A gpsd daemon or a replayed log that cannot be reached
// is named in a problem report instead, since nothing else would tell the
// user why: Retry tries it again.
bool GarminLink::reportUnopenedSource(const QString& reason) {
    // The port's path is parsed to tell a serial device from other sources. m_reopening stops the
    // failing OpenPort of a retry from starting a second round of reports inside this one.
    const gps::DeviceAddress address =
        gps::DeviceAddress::parse(gps::SerialPorts::devicePath(m_port));
    if (address.isSerialDevice() || m_reopening)
        return false;
    QString why = reason;
    QPointer<GarminLink> self(this);
    // Each round raises code 4; the handler writes 4 into the code to retry, and any other answer
    // stops. With kMaxDeviceRetries at 10, at most ten reports are raised, each after the first
    // naming the error of the last reopen.
    for (int attempt = 0; attempt < kMaxDeviceRetries; ++attempt) {
        qint16 code = DeviceLost;
        emit LinkProblem(code, QStringLiteral("Cannot connect to the GPS: %1.").arg(why),
                         QByteArray());
        if (!self || code != kAnswerRetry)
            return false;
        m_reopening = true;
        // OpenPort comes back here when it fails, but m_reopening makes that inner call return
        // false at once.
        const bool opened = OpenPort();
        m_reopening = false;
        if (opened)
            return true;
        why = m_openError;
    }
    return false;
}

// The timers stop before the link goes, so a deliberate close raises no stall report.
void GarminLink::ClosePort() {
    resetSessionState();
    dropLink();
}

// An open serial link gives the rate it runs at; port 0 (USB) gives 0; otherwise the first field
// of the given text is read: "9600,N,8,1" gives 9600, while "abc,N,8,1" or "-5,N,8,1" gives 0.
qint32 GarminLink::CurrentBaudRate(const QString& settings) const {
    if (auto* serial = qobject_cast<gps::SerialLink*>(m_link.data()); serial && serial->isOpen())
        return serial->transport().baudRate();
    if (m_port == 0)
        return 0;
    bool ok = false;
    const qint32 rate = settings.section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
    return ok && rate > 0 ? rate : 0;
}

// ------------------------------------------------------------- waiting

bool GarminLink::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    // A condition that already holds returns without a loop, so an answer that came before the
    // wait costs nothing.
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The wait lives in this stack frame. Registering its address lets checkWaits quit just this
    // loop and the destructor quit every loop.
    ActiveWait wait{done, &loop};
    m_waits.append(&wait);
    QPointer<GarminLink> self(this);
    // On time-out the timer quits the loop; the result then comes from done() again.
    timer.start(timeoutMs);
    loop.exec();
    if (!self)
        return false; // destroyed while waiting: touch nothing
    m_waits.removeOne(&wait);
    // Checked once more after the loop, so an answer that lands together with the time-out still
    // counts.
    return done();
}

// Called by the incoming handlers after they change state; only loops whose own condition now
// holds are quit, so an outer wait keeps running while an inner one ends.
void GarminLink::checkWaits() {
    for (ActiveWait* wait : std::as_const(m_waits)) {
        if (wait->done())
            wait->loop->quit();
    }
}

// Waits n times pauseUnitMs: Pause(4) is 100 ms with the default 25 ms unit. Zero or a negative n
// returns at once.
void GarminLink::Pause(qint16 n) {
    if (n <= 0)
        return;
    // A pause after starting the position stream is there for its first
    // record: once that has arrived there is nothing left to wait for.
    waitUntil([this] { return m_pvtAwaited && m_pvtArrived; }, n * m_timing.pauseUnitMs);
}

// ------------------------------------------------------------- requests

void GarminLink::sendPacket(quint8 id, const QByteArray& data) {
    // Packets for a closed or missing link are dropped without a report; a caller waiting for an
    // answer then runs into its time-out.
    if (m_link && m_link->isOpen())
        m_link->send(Packet{id, data});
}

void GarminLink::sendCommand(quint16 command) {
    // Commands go out in the command packet kind of the current link protocol, which a protocol
    // array switches between L001 and L002.
    sendPacket(m_ids->commandData, u16Data(command));
}

// The flags are cleared before sending, so an answer to an earlier request cannot end this wait.
void GarminLink::RequestProductData() {
    if (!isOpen())
        return;
    m_productSeen = m_productSettled = m_capsSeen = m_nmeaSeen = m_sendFailed = false;
    sendPacket(pid::ProductRequest, {});
    // The protocol array is the last packet of the answer; units without one
    // get a short grace time after the product data.
    waitUntil(
        [this] {
            // Ends when the product data and either the protocol array or the settle time-out have
            // come, when an NMEA line shows the port talks NMEA instead, or when the request could
            // not be sent.
            return (m_productSeen && (m_capsSeen || m_productSettled)) || m_nmeaSeen ||
                   m_sendFailed;
        },
        m_timing.productWaitMs);
}

// Runs productSettleMs after the last product data packet. A unit that sent a protocol array keeps
// what it said; any other unit gets the classic capabilities and the L001 packet kinds.
void GarminLink::finishProductData() {
    m_productSettled = true;
    if (!m_capsSeen) {
        // No protocol array: an old unit that speaks the classic protocols.
        m_caps = gps::Capabilities::classicDefaults();
        m_ids = &pid::L001;
    }
    checkWaits();
}

// Clears, sends and then waits until applyDataPacket sets m_dateTimeSeen or a send failure ends
// the wait, for at most dateTimeWaitMs.
void GarminLink::RequestDateTime() {
    if (!isOpen())
        return;
    m_dateTimeSeen = m_sendFailed = false;
    sendCommand(cmd::TransferTime);
    waitUntil([this] { return m_dateTimeSeen || m_sendFailed; }, m_timing.dateTimeWaitMs);
}

void GarminLink::PostConnectQuery() {
    // Asks for the last position so that the main window can show it.
    if (isOpen())
        sendCommand(cmd::TransferPosn);
}

// Reports the counts of the last downloads; each Download method zeroes only its own counters
// before it starts.
void GarminLink::InfoQuery() {
    emit DataCounts(m_countWaypoints, m_countProximity, m_countRoutePoints, m_countTrackPoints);
}

// m_pvtAwaited is set only when the link is open, so a later Pause is cut short only by a record
// of a stream that was really started.
void GarminLink::StartPositionStream() {
    m_pvtAwaited = isOpen();
    m_pvtArrived = false;
    sendCommand(cmd::StartPvtData);
}

void GarminLink::StopPositionStream() {
    m_pvtAwaited = false;
    sendCommand(cmd::StopPvtData);
}

// Nothing starts on a closed port, and the counters the caller just zeroed stay zero. The stall
// timer starts when the command goes out and onPacket restarts it for each packet, so
// transferStallMs measures silence, not the whole transfer.
void GarminLink::startTransfer(Transfer kind, quint16 command) {
    if (!isOpen())
        return;
    m_transfer = kind;
    m_transferProblemRaised = false;
    m_transferRecords = 0;
    sendCommand(command);
    m_transferTimer.start(m_timing.transferStallMs);
}

void GarminLink::DownloadWaypoints() {
    m_countWaypoints = m_countProximity = 0;
    startTransfer(Transfer::Waypoints, cmd::TransferWpt);
}

void GarminLink::DownloadRoutes() {
    m_countRoutePoints = 0;
    startTransfer(Transfer::Routes, cmd::TransferRte);
}

void GarminLink::DownloadTracks() {
    m_countTrackPoints = 0;
    startTransfer(Transfer::Tracks, cmd::TransferTrk);
}

// Local state is cleared even on a closed port, so no stall report follows. Pending packets are
// cleared before the abort command goes out.
void GarminLink::AbortTransfer() {
    m_transfer = Transfer::None;
    m_transferTimer.stop();
    m_screenWanted = false;
    if (!isOpen())
        return;
    m_link->clearPending();
    sendCommand(cmd::AbortTransfer);
}

// m_screenWanted gates onScreenData: screen packets without a request, or after an abort, are
// ignored.
void GarminLink::RequestScreenShot() {
    if (!isOpen())
        return;
    m_screen.reset();
    m_screenWanted = true;
    m_transferProblemRaised = false;
    sendCommand(cmd::ScreenImage);
}

// Parses the bytes a LinkProblem carried; bytes that do not form a packet are ignored.
void GarminLink::ResendPacket(const QByteArray& packet) {
    Packet p;
    if (isOpen() && gps::packetFromBytes(packet, p))
        m_link->send(p);
}

// ------------------------------------------------------------- uploads

void GarminLink::SendRecordCount(qint16 n) {
    // A fresh flag per upload lets a record in an unwritable format be reported once for this
    // upload. The count goes out as 16 bits, as the wire carries it.
    m_transferProblemRaised = false;
    sendPacket(m_ids->records, u16Data(static_cast<quint16>(n)));
}

// m_uploadCommand is noted even when the record cannot be encoded, so SendTransferComplete names
// the transfer in progress. A missing encoding raises code 3 once and sends nothing.
bool GarminLink::sendRecord(quint8 id, const QString& type, const std::optional<QByteArray>& data,
                            quint16 transferCommand) {
    m_uploadCommand = transferCommand;
    if (!data) {
        if (!m_transferProblemRaised) {
            m_transferProblemRaised = true;
            raiseProblem(TransferStopped,
                         QStringLiteral("The GPS expects records in the format \"%1\", which this "
                                        "program cannot write. The transfer has stopped.")
                             .arg(type));
        }
        return false;
    }
    sendPacket(id, *data);
    return true;
}

void GarminLink::SendWaypoint() {
    // Type 100 is the fallback when the receiver named no waypoint type.
    const int type = typeOr(m_caps.waypointType, 100);
    sendRecord(m_ids->wptData, m_caps.waypointType, gps::encodeWaypoint(type, m_waypoint),
               cmd::TransferWpt);
}

void GarminLink::SendRouteHeader() {
    const int type = typeOr(m_caps.routeHeaderType, 200);
    sendRecord(m_ids->rteHdr, m_caps.routeHeaderType, gps::encodeRouteHeader(type, m_route),
               cmd::TransferRte);
}

void GarminLink::SendRouteWaypoint() {
    const int type = typeOr(m_caps.routeWaypointType, 100);
    sendRecord(m_ids->rteWptData, m_caps.routeWaypointType, gps::encodeWaypoint(type, m_waypoint),
               cmd::TransferRte);
}

void GarminLink::SendRouteLink() {
    m_uploadCommand = cmd::TransferRte;
    if (m_caps.routeLinkType.trimmed().isEmpty()) {
        // Route protocols without links (A200): nothing goes out, but the
        // caller's upload advances on the acknowledgement as if it had.
        emulateAck(m_ids->rteLinkData);
        return;
    }
    const int type = gps::dataTypeNumber(m_caps.routeLinkType);
    sendRecord(m_ids->rteLinkData, m_caps.routeLinkType, gps::encodeRouteLink(type, m_route),
               cmd::TransferRte);
}

void GarminLink::SendTrackHeader() {
    m_uploadCommand = cmd::TransferTrk;
    // Track protocols without headers: nothing is sent and the acknowledgement is emulated, as for
    // route links.
    if (m_caps.trackHeaderType.trimmed().isEmpty()) {
        emulateAck(m_ids->trkHdr);
        return;
    }
    const int type = gps::dataTypeNumber(m_caps.trackHeaderType);
    sendRecord(m_ids->trkHdr, m_caps.trackHeaderType, gps::encodeTrackHeader(type, m_track),
               cmd::TransferTrk);
}

void GarminLink::SendTrackPoint() {
    const int type = typeOr(m_caps.trackPointType, 300);
    sendRecord(m_ids->trkData, m_caps.trackPointType, gps::encodeTrackPoint(type, m_track),
               cmd::TransferTrk);
}

// Carries the transfer command the last Send method noted; before any upload that is TransferWpt.
void GarminLink::SendTransferComplete() {
    sendPacket(m_ids->xferCmplt, u16Data(m_uploadCommand));
}

// Only links that report acknowledgements get an emulated one. The zero-delay timer delivers it
// from the event loop after the caller's Send method has returned.
void GarminLink::emulateAck(quint8 kind) {
    if (!m_link || !m_link->acknowledges())
        return;
    QTimer::singleShot(0, this, [this, kind] { onAcknowledged(kind); });
}

// ------------------------------------------------------------- baud rate

bool GarminLink::sendAndWaitAck(quint8 id, const QByteArray& data, int timeoutMs) {
    // The count taken before sending tells a new acknowledgement from an old one, and the kind
    // must match too, so an acknowledgement of another packet does not end the wait.
    const quint32 before = m_ackCount;
    m_sendFailed = false;
    sendPacket(id, data);
    return waitUntil([&] { return (m_ackCount != before && m_lastAck == id) || m_sendFailed; },
                     timeoutMs) &&
           !m_sendFailed;
}

// Only an open serial link can change rate; a rate that is not finite or lies outside 300 to
// 10,000,000 is refused before anything is sent.
bool GarminLink::ChangeBaudRate(double rate) {
    auto* serial = qobject_cast<gps::SerialLink*>(m_link.data());
    if (!serial || !serial->isOpen() || !std::isfinite(rate) || rate < 300 || rate > 1e7)
        return false;
    const auto wanted = static_cast<qint32>(std::lround(rate));
    gps::ByteTransport& port = serial->transport();
    const qint32 oldRate = port.baudRate();
    // Each step may take the link's whole retry cycle plus 200 ms: with 1000 ms and 3 retries,
    // 4200 ms.
    const int patience = m_timing.ackTimeoutMs * (m_timing.retries + 1) + 200;

    // Failures are expected during the change, so they end waits but raise no LinkProblem; finish
    // restores this flag and the retry count on every exit.
    m_quietFailures = true;
    auto finish = [&](bool result) {
        m_quietFailures = false;
        serial->setRetries(m_timing.retries);
        return result;
    };
    // Cleared so that only a BaudAccepted packet after this request ends the wait below.
    m_acceptedRate = 0;
    // The order is: quiet the unit, ask for the rate, wait for the rate it takes, switch the port,
    // then confirm with two pings.
    if (!sendAndWaitAck(pid::BaudQuiet, u16Data(0), patience))
        return finish(false);
    QByteArray request;
    gps::ByteWriter(request).u32(static_cast<quint32>(wanted));
    if (!sendAndWaitAck(pid::BaudRequest, request, patience))
        return finish(false);
    if (!waitUntil([this] { return m_acceptedRate != 0; }, patience))
        return finish(false);
    const qint32 accepted = m_acceptedRate;
    // With 115200 wanted and 115385 accepted, the difference of 185 is within 3% (3456), so the
    // port is set to 115200; a rate further off is taken as the unit gave it.
    const bool close = std::abs(accepted - wanted) <= wanted * kRateTolerance;
    const qint32 target = close ? wanted : accepted;

    // About 100 ms before switching: Pause(4) with the 25 ms unit; a unit of 100 ms or more gives
    // Pause(1), one unit.
    Pause(static_cast<qint16>(std::max(1, 100 / std::max(1, m_timing.pauseUnitMs))));
    if (!port.setBaudRate(target))
        return finish(false);
    // One retry only at the new rate, so a rate the unit did not take fails fast.
    serial->setRetries(1);
    // Two acknowledged pings confirm the new rate; if either fails the port goes back to the old
    // rate.
    const bool pinged = sendAndWaitAck(m_ids->commandData, u16Data(cmd::BaudPing), patience) &&
                        sendAndWaitAck(m_ids->commandData, u16Data(cmd::BaudPing), patience);
    if (!pinged) {
        port.setBaudRate(oldRate);
        return finish(false);
    }
    auto settings = gps::SerialSettings::parse(m_settings);
    settings.baudRate = target;
    m_settings = settings.text();
    // The new rate is stored either way, but the result is true only when the port runs at the
    // rate asked for, a near match included.
    return finish(target == wanted);
}

} // namespace trekora
