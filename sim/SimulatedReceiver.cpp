/*
 * Simulates a GPS unit on a pseudo-terminal: bytes the host writes pass through a ThrottledLine
 * into the packet decoder, and replies go back over the same line through writeFrame. Outgoing
 * packets wait in m_out and leave one at a time, each needing an ACK before pumpOut sends the
 * next, while the ACK timer resends up to m_config.retries times. Configured faults change this
 * exchange (dropped ACKs, NAKs, a corrupted checksum, a wrong count, halts), most of them only
 * once, as guarded by the shared m_faultSpent. A stream timer sends PVT packets or NMEA sentences
 * from a position walk, and uploads from the host are stored into m_data. start must succeed
 * before anything is sent, and stop may run from inside the line's own read handler.
 */
#include "sim/SimulatedReceiver.h"

#include "core/Settings.h"
#include "gps/SymbolCatalogue.h"
#include "gps/protocol/ByteIO.h"
#include "gps/protocol/DataTypes.h"
#include "gps/protocol/PacketIds.h"
#include "sim/NmeaSentences.h"
#include "sim/Pty.h"
#include "sim/ThrottledLine.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace trekora::sim {

namespace pid = gps::pid;
namespace cmd = gps::cmd;

namespace {

// Every link-level record and command packet id used below comes from this one table.
const gps::pid::LinkIds& ids = gps::pid::L001;

// Kept in ascending order, so the baud request loop ends on the highest rate not above the one
// asked for.
constexpr qint32 kSupportedRates[] = {4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kScreenChunk = 128;
constexpr double kMetresPerDegree = 111320.0;
// Added to UTC seconds in sendPvt to turn the host clock into GPS time.
constexpr std::int16_t kLeapSeconds = 18;
constexpr float kGeoidSeparation = -32.0f; // ellipsoid below mean sea level here

// A two-byte payload, as ACK and NAK packets, record counts and transfer-complete packets carry.
QByteArray u16Data(quint16 v) {
    QByteArray d;
    gps::ByteWriter(d).u16(v);
    return d;
}

QByteArray u32Data(quint32 v) {
    QByteArray d;
    gps::ByteWriter(d).u32(v);
    return d;
}

} // namespace

// Matching ignores surrounding spaces and case, so " Drop-ACK " gives DropAck; any unknown name
// gives nothing.
std::optional<Fault> faultFromName(const QString& name) {
    static const QList<QPair<QString, Fault>> names = {
        {QStringLiteral("none"), Fault::None},
        {QStringLiteral("drop-ack"), Fault::DropAck},
        {QStringLiteral("bad-checksum"), Fault::BadChecksum},
        {QStringLiteral("nak"), Fault::Nak},
        {QStringLiteral("nak-all"), Fault::NakAll},
        {QStringLiteral("mute"), Fault::Mute},
        {QStringLiteral("wrong-count"), Fault::WrongCount},
        {QStringLiteral("stop-mid-transfer"), Fault::StopMidTransfer},
        {QStringLiteral("vanish"), Fault::Vanish},
        {QStringLiteral("fix-loss"), Fault::FixLoss},
    };
    for (const auto& [text, fault] : names)
        if (text == name.trimmed().toLower())
            return fault;
    return std::nullopt;
}

// Lists every fault name except "none", which faultFromName still accepts.
QStringList faultNames() {
    return {QStringLiteral("drop-ack"),
            QStringLiteral("bad-checksum"),
            QStringLiteral("nak"),
            QStringLiteral("nak-all"),
            QStringLiteral("mute"),
            QStringLiteral("wrong-count"),
            QStringLiteral("stop-mid-transfer"),
            QStringLiteral("vanish"),
            QStringLiteral("fix-loss")};
}

SimulatedReceiver::SimulatedReceiver(const SimConfig& config, const SimData& data, QObject* parent)
    : QObject(parent), m_config(config), m_data(data),
      m_caps(gps::Capabilities::fromText(config.protocols)), m_decoder(*this),
      m_walk(PositionWalk::fromData(data)) {
    m_ackTimer.setSingleShot(true);
    connect(&m_ackTimer, &QTimer::timeout, this, &SimulatedReceiver::onAckTimeout);
    // One tick per epoch: at rateHz 5 the interval is 1000 / 5 = 200 ms. The rate is clamped into
    // 1..kMaxRateHz, so a zero rate cannot divide by zero.
    m_streamTimer.setInterval(1000 / std::clamp(m_config.rateHz, 1, SimConfig::kMaxRateHz));
    m_streamTimer.setTimerType(Qt::PreciseTimer);
    // start only starts this timer in NMEA mode; in packet mode the StartPvtData command starts
    // it.
    connect(&m_streamTimer, &QTimer::timeout, this, [this] {
        if (m_config.nmea)
            sendNmea();
        else
            sendPvt();
    });
}

SimulatedReceiver::~SimulatedReceiver() {
    stop();
}

void SimulatedReceiver::assignToPort(int port) const {
    // Stores the path under the settings key deviceN, using the configured link path when one is
    // set and the pseudo-terminal's own path otherwise.
    const QString path = m_config.linkPath.isEmpty() ? m_ptyPath : m_config.linkPath;
    Settings::set(QStringLiteral("port"), QStringLiteral("device%1").arg(port), path);
}

bool SimulatedReceiver::isRunning() const {
    return m_pty && m_pty->isOpen();
}

bool SimulatedReceiver::start(QString* error) {
    // Tears down any earlier line first, so calling start again does not leave the old
    // pseudo-terminal open.
    stop();
    m_pty = new Pty(this);
    // NMEA mode opens at 4800 baud; packet mode opens at 9600.
    if (!m_pty->open(m_config.nmea ? 4800 : 9600, error)) {
        stop();
        return false;
    }
    m_ptyPath = m_pty->slavePath();
    m_line = new ThrottledLine(*m_pty, m_config.throttle, this);
    connect(m_pty, &Pty::received, this, [this](const QByteArray& bytes) {
        // Bytes are counted as they arrive, before throttling; the throttled line decides when
        // onBytes sees them.
        m_bytesReceived += bytes.size();
        m_line->input(bytes);
    });
    connect(m_line, &ThrottledLine::arrived, this, &SimulatedReceiver::onBytes);
    if (!m_config.linkPath.isEmpty()) {
        const QFileInfo existing(m_config.linkPath);
        // Only an old symlink is removed; a regular file at that path makes QFile::link fail, and
        // start then reports an error.
        if (existing.isSymLink())
            QFile::remove(m_config.linkPath);
        if (!QFile::link(m_ptyPath, m_config.linkPath)) {
            if (error)
                *error = QStringLiteral("Cannot create the link %1").arg(m_config.linkPath);
            stop();
            return false;
        }
    }
    // Rebuilt from m_data, which may already hold waypoints, routes and tracks uploaded during an
    // earlier run.
    m_walk = PositionWalk::fromData(m_data);
    if (m_config.fault == Fault::FixLoss)
        m_walk.setFixLoss(m_config.fixGoodMs, m_config.fixLostMs);
    m_epoch = 0;
    // Seeds m_lastFixed so that sendPvt has a position to repeat even if the walk's first samples
    // have no fix.
    m_lastFixed = m_walk.sample(QDateTime::currentDateTimeUtc());
    if (m_config.nmea)
        m_streamTimer.start();
    return true;
}

void SimulatedReceiver::stop() {
    m_streamTimer.stop();
    m_ackTimer.stop();
    m_out.clear();
    m_inFlight = false;
    // Stopping may happen inside the pseudo-terminal's own read handler
    // (the vanish fault): close now, delete once that handler has returned.
    if (m_line) {
        m_line->clear();
        // Disconnecting first stops the line's signals from reaching this object while it waits
        // for deleteLater.
        m_line->disconnect(this);
        m_line->deleteLater();
        m_line = nullptr;
    }
    if (m_pty) {
        m_pty->disconnect(this);
        m_pty->close();
        m_pty->deleteLater();
        m_pty = nullptr;
    }
    // The link is removed only while it is still a symlink, so a regular file at that path is left
    // alone.
    if (!m_config.linkPath.isEmpty() && QFileInfo(m_config.linkPath).isSymLink())
        QFile::remove(m_config.linkPath);
}

// ------------------------------------------------------------- the wire

void SimulatedReceiver::onBytes(const QByteArray& bytes) {
    if (m_config.nmea)
        return; // a unit in NMEA mode does not listen to packets
    m_decoder.feed(bytes);
}

// With corrupt set, the frame is built by hand as DLE, id, size, data, checksum, DLE, ETX. The
// size, data and checksum bytes are each doubled when they equal DLE, and the checksum is XORed
// with 0x5A so the host receives a checksum that does not match. Nothing is written once stop has
// released the line.
void SimulatedReceiver::writeFrame(quint8 id, const QByteArray& data, bool corrupt) {
    if (!m_line)
        return;
    QByteArray frame;
    if (!corrupt) {
        frame = gps::encodeFrame(id, data);
    } else {
        auto stuff = [&frame](quint8 b) {
            frame.append(char(b));
            if (b == gps::kDle)
                frame.append(char(b));
        };
        frame.append(char(gps::kDle));
        frame.append(char(id));
        stuff(static_cast<quint8>(data.size()));
        for (char c : data)
            stuff(static_cast<quint8>(c));
        stuff(gps::frameChecksum(id, data) ^ 0x5A);
        frame.append(char(gps::kDle));
        frame.append(char(gps::kEtx));
    }
    // Counts the frame bytes after stuffing, which is what actually goes onto the line.
    m_bytesSent += frame.size();
    m_line->output(frame);
}

void SimulatedReceiver::sendControl(quint8 id, quint8 kind) {
    // An ACK or NAK carries the id of the packet it answers, widened to two bytes.
    writeFrame(id, u16Data(kind));
}

void SimulatedReceiver::queue(quint8 id, const QByteArray& data) {
    m_out.enqueue(Outgoing{id, data, false, false});
    pumpOut();
}

void SimulatedReceiver::pumpOut() {
    // Keeps exactly one packet in flight: the next one leaves only after the current one is
    // acknowledged or given up.
    if (m_inFlight || m_out.isEmpty() || !m_line)
        return;
    m_current = m_out.dequeue();
    // A packet marked haltHere ends the transfer instead of being sent, once, and only under the
    // stop or vanish fault; otherwise the mark is ignored.
    if (m_current.haltHere && !m_faultSpent &&
        (m_config.fault == Fault::StopMidTransfer || m_config.fault == Fault::Vanish)) {
        m_faultSpent = true;
        halt();
        return;
    }
    m_inFlight = true;
    // m_attempts counts sends including this one and is compared against retries when the timer
    // runs out.
    m_attempts = 1;
    writeFrame(m_current.id, m_current.data, m_current.corrupt);
    m_ackTimer.start(m_config.ackTimeoutMs);
}

void SimulatedReceiver::onAckTimeout() {
    if (!m_inFlight)
        return;
    // With retries at 2, the packet is sent at most three times: attempts 1 and 2 pass this check
    // and resend, and attempt 3 gives up.
    if (m_attempts <= m_config.retries) {
        ++m_attempts;
        // The resend calls writeFrame without passing m_current.corrupt.
        writeFrame(m_current.id, m_current.data);
        m_ackTimer.start(m_config.ackTimeoutMs);
        return;
    }
    // The host is gone or deaf: the transfer is over.
    m_inFlight = false;
    m_out.clear();
}

void SimulatedReceiver::halt() {
    m_out.clear();
    m_inFlight = false;
    // Under vanish the unit also closes its line, as if unplugged, and emits vanished; under stop
    // the line stays open and the unit goes on answering.
    if (m_config.fault == Fault::Vanish) {
        stop();
        emit vanished();
    }
}

void SimulatedReceiver::onFrameError(FrameError error, std::uint8_t id) {
    // Only a checksum error is answered, with a NAK naming the packet id. Other frame errors, and
    // any error in NMEA mode, get no reply.
    if (error == FrameError::BadChecksum && !m_config.nmea)
        sendControl(pid::Nak, id);
}

bool SimulatedReceiver::isRecordKind(quint8 id) const {
    // These are the packet kinds that belong to a record transfer; the faults that target
    // transfers only look at these.
    return id == ids.records || id == ids.wptData || id == ids.rteHdr || id == ids.rteWptData ||
           id == ids.rteLinkData || id == ids.trkHdr || id == ids.trkData || id == ids.xferCmplt;
}

void SimulatedReceiver::onPacket(std::uint8_t id, QByteArrayView view) {
    const QByteArray data = view.toByteArray();
    if (id == pid::Ack || id == pid::Nak) {
        // An ACK or NAK with no data is taken as naming the packet in flight. One naming another
        // packet, or one arriving with nothing in flight, is ignored.
        const quint8 kind =
            data.isEmpty() ? static_cast<quint8>(m_current.id) : static_cast<quint8>(data[0]);
        if (!m_inFlight || kind != m_current.id)
            return;
        if (id == pid::Ack) {
            m_inFlight = false;
            m_ackTimer.stop();
            pumpOut();
        } else {
            // A NAK resends the packet at once and restarts the ACK timer.
            ++m_attempts;
            writeFrame(m_current.id, m_current.data);
            m_ackTimer.start(m_config.ackTimeoutMs);
        }
        return;
    }
    const bool record = isRecordKind(id);
    const Fault fault = m_config.fault;
    // Mute swallows record packets without any reply, so the host never gets an ACK for them.
    if (record && fault == Fault::Mute)
        return;
    // nak-all refuses every record packet, while nak below refuses only the first one.
    if (record && fault == Fault::NakAll) {
        sendControl(pid::Nak, id);
        return;
    }
    if (record && fault == Fault::Nak && !m_faultSpent) {
        m_faultSpent = true;
        sendControl(pid::Nak, id);
        return;
    }
    if (m_dedupeNext) {
        // The host repeats a packet whose acknowledgement it missed.
        m_dedupeNext = false;
        // Only an exact repeat of the last packet is acknowledged without being handled again, so
        // a dropped ACK does not store a waypoint or track point twice. Anything else is treated
        // as a new packet.
        if (id == m_lastId && data == m_lastData) {
            sendControl(pid::Ack, id);
            return;
        }
    }
    m_lastId = id;
    m_lastData = data;
    // DropAck handles the first record packet but sends no ACK, and arms the check above for the
    // host's resend.
    if (record && fault == Fault::DropAck && !m_faultSpent) {
        m_faultSpent = true;
        m_dedupeNext = true;
        handle(id, data);
        return;
    }
    // The ACK is written before handling, so any replies that handle queues follow it on the line.
    sendControl(pid::Ack, id);
    handle(id, data);
}

// ------------------------------------------------------------- protocol

void SimulatedReceiver::handle(quint8 id, const QByteArray& data) {
    if (id == pid::ProductRequest) {
        sendProductData();
    } else if (id == ids.commandData) {
        gps::ByteReader r(data);
        const quint16 command = r.u16();
        // A command shorter than two bytes is ignored, apart from the ACK it already got.
        if (!r.failed())
            handleCommand(command);
    } else if (id == pid::BaudRequest) {
        gps::ByteReader r(data);
        const qint32 wanted = static_cast<qint32>(r.u32());
        // If no supported rate is at or below the request, 9600 is answered. For example, a
        // request for 20000 gets 19200.
        qint32 accepted = 9600;
        for (qint32 rate : kSupportedRates)
            if (rate <= wanted)
                accepted = rate;
        queue(pid::BaudAccepted, u32Data(static_cast<quint32>(accepted)));
    } else if (isRecordKind(id)) {
        handleUpload(id, data);
    }
}

void SimulatedReceiver::sendProductData() {
    ProductRecord product;
    product.product_id = m_config.productId;
    product.software_version = m_config.softwareVersion;
    product.description1 = m_config.description;
    queue(pid::ProductData, gps::encodeProduct(product));
    // The protocol array follows the product data only when it is configured and the capability
    // text named at least one protocol.
    if (m_config.sendProtocolArray && !m_caps.entries.isEmpty())
        queue(pid::ProtocolArray, m_caps.toProtocolArray());
}

void SimulatedReceiver::handleCommand(quint16 command) {
    switch (command) {
    case cmd::AbortTransfer:
        // Drops the queued packets; a packet already in flight still waits for its ACK or its
        // timeout.
        m_out.clear();
        break;
    // Kinds the unit holds none of still get a count of zero followed by a transfer-complete
    // packet.
    case cmd::TransferAlm:
    case cmd::TransferPrx:
    case cmd::TransferWptCats:
        queueTransfer({}, command);
        break;
    case cmd::TransferWpt:
        queueTransfer(waypointPackets(), command);
        break;
    case cmd::TransferRte:
        queueTransfer(routePackets(), command);
        break;
    case cmd::TransferTrk:
        queueTransfer(trackPackets(), command);
        break;
    case cmd::TransferPosn: {
        // Reports where the walk is now as a type 700 position without advancing the walk; if
        // encoding fails, nothing is queued.
        const WalkSample here = m_walk.sample(QDateTime::currentDateTimeUtc());
        if (auto d = gps::encodePosition(700, PositionRecord{here.latitude, here.longitude}))
            queue(ids.positionData, *d);
        break;
    }
    case cmd::TransferTime: {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        DateTimeRecord t;
        t.month = static_cast<quint8>(now.date().month());
        t.day = static_cast<quint8>(now.date().day());
        t.year = static_cast<std::int16_t>(now.date().year());
        t.hour = static_cast<std::int16_t>(now.time().hour());
        t.minute = static_cast<quint8>(now.time().minute());
        t.second = static_cast<quint8>(now.time().second());
        // Sends a type 600 date and time in UTC, taken from the host clock.
        queue(ids.dateTimeData, *gps::encodeDateTime(600, t));
        break;
    }
    case cmd::ScreenImage:
        queueScreen();
        break;
    case cmd::StartPvtData:
        // Sends one packet at once, then one on each tick of the stream timer.
        sendPvt();
        m_streamTimer.start();
        break;
    case cmd::StopPvtData:
        m_streamTimer.stop();
        break;
    default:
        break; // ping, power off and the rest need nothing beyond the ACK
    }
}

// Queues the whole transfer as a record count, then the data packets, then a transfer-complete
// packet naming the command. The marks set here only take effect under their faults.
void SimulatedReceiver::queueTransfer(const QList<Outgoing>& records, quint16 command) {
    QList<Outgoing> packets = records;
    if (!packets.isEmpty()) {
        // A bad checksum corrupts the first data packet only once, on the first transfer that has
        // packets after the fault is set.
        if (m_config.fault == Fault::BadChecksum && !m_faultSpent) {
            m_faultSpent = true;
            packets.first().corrupt = true;
        }
        // Sets the halt point for stop and vanish: with 5 packets it is index 2, the third packet.
        // An empty transfer has no halt point, so it always completes.
        packets[packets.size() / 2].haltHere = true;
    }
    const int announced =
        static_cast<int>(packets.size()) + (m_config.fault == Fault::WrongCount ? 1 : 0);
    m_out.enqueue(Outgoing{ids.records, u16Data(static_cast<quint16>(announced)), false, false});
    for (const Outgoing& p : packets)
        m_out.enqueue(p);
    m_out.enqueue(Outgoing{ids.xferCmplt, u16Data(command), false, false});
    pumpOut();
}

namespace {

// The older waypoint formats with six-character identifiers; units that use
// them keep identifiers in upper case.
bool isShortIdentType(int type) {
    switch (type) {
    case 100:
    case 101:
    case 102:
    case 103:
    case 104:
    case 107:
    case 400:
    case 403:
        return true;
    default:
        return false;
    }
}

// A waypoint as a unit of this format holds it: upper-case identifiers in
// the older formats, and D103's own short symbol numbering. The memory keeps
// the newer numbering, as the program's table does.
WaypointRecord asUnitHoldsIt(const WaypointRecord& w, int type) {
    WaypointRecord unit = w;
    if (isShortIdentType(type))
        unit.ident = w.ident.toUpper();
    if (type == 103) {
        // Loaded once, on first use, and shared by every later call.
        static const SymbolMap toD103 = Load_d103WptSymbols();
        unit.symbol = symbolToD103(toD103, QString::number(w.symbol));
    }
    return unit;
}

// A waypoint received in a unit's format, in the memory's numbering.
WaypointRecord asMemoryHoldsIt(const WaypointRecord& received, int type) {
    WaypointRecord stored = received;
    if (isShortIdentType(type))
        stored.ident = received.ident.toUpper();
    if (type == 103) {
        static const SymbolMap fromD103 = Load_d1xxWptSymbols();
        stored.symbol = symbolFromD103(fromD103, received.symbol);
    }
    return stored;
}

} // namespace

QByteArray SimulatedReceiver::waypointData(const WaypointRecord& w, const QString& type) const {
    const int number = gps::dataTypeNumber(type);
    if (auto d = gps::encodeWaypoint(number, asUnitHoldsIt(w, number)))
        return *d;
    return *gps::encodeWaypoint(108, w); // a format the unit claims but we cannot write
}

QList<SimulatedReceiver::Outgoing> SimulatedReceiver::waypointPackets() const {
    QList<Outgoing> out;
    // A unit with no waypoint protocol answers with an empty transfer.
    if (m_caps.waypointProtocol.isEmpty())
        return out;
    for (const WaypointRecord& w : m_data.waypoints)
        out.append(Outgoing{ids.wptData, waypointData(w, m_caps.waypointType)});
    return out;
}

QList<SimulatedReceiver::Outgoing> SimulatedReceiver::routePackets() const {
    QList<Outgoing> out;
    if (m_caps.routeProtocol.isEmpty())
        return out;
    // Link packets go only between route points: three points give wpt, link, wpt, link, wpt after
    // the header.
    const bool links = !m_caps.routeLinkType.isEmpty();
    const int headerType = gps::dataTypeNumber(m_caps.routeHeaderType);
    for (const SimRoute& route : m_data.routes) {
        auto header = gps::encodeRouteHeader(headerType, route.header);
        out.append(
            Outgoing{ids.rteHdr, header ? *header : *gps::encodeRouteHeader(202, route.header)});
        for (qsizetype i = 0; i < route.points.size(); ++i) {
            if (links && i > 0) {
                RouteRecord link;
                link.link_class = 3; // direct line
                auto d = gps::encodeRouteLink(210, link);
                out.append(Outgoing{ids.rteLinkData, *d});
            }
            out.append(
                Outgoing{ids.rteWptData, waypointData(route.points[i], m_caps.routeWaypointType)});
        }
    }
    return out;
}

QList<SimulatedReceiver::Outgoing> SimulatedReceiver::trackPackets() const {
    QList<Outgoing> out;
    if (m_caps.trackProtocol.isEmpty())
        return out;
    const bool headers = !m_caps.trackHeaderType.isEmpty();
    // Point types the program does not treat as track points fall back to 301.
    int pointType = gps::dataTypeNumber(m_caps.trackPointType);
    if (!gps::isTrackPointType(pointType))
        pointType = 301;
    // A nonzero configured header id replaces the one from the link table.
    const std::uint8_t headerId = m_config.trackHeaderId ? m_config.trackHeaderId : ids.trkHdr;
    for (const SimTrack& track : m_data.tracks) {
        if (headers) {
            auto h =
                gps::encodeTrackHeader(gps::dataTypeNumber(m_caps.trackHeaderType), track.header);
            out.append(Outgoing{headerId, h ? *h : *gps::encodeTrackHeader(310, track.header)});
        }
        for (qsizetype i = 0; i < track.points.size(); ++i) {
            TrackRecord p = track.points[i];
            // The first point of each track starts a segment whatever its stored flag says, so
            // tracks do not run into each other on the host.
            if (i == 0)
                p.new_segment = true;
            out.append(Outgoing{ids.trkData, *gps::encodeTrackPoint(pointType, p)});
        }
    }
    return out;
}

// An upload arrives as a record count, then headers and points, then a transfer-complete packet.
// m_uploadRoute and m_uploadTrack index the route or track that the following points join, with -1
// meaning none yet.
void SimulatedReceiver::handleUpload(quint8 id, const QByteArray& data) {
    // m_uploadReceived counts only data packets, not the count or completion packets, and the
    // count packet resets it to zero.
    if (id != ids.records && id != ids.xferCmplt)
        ++m_uploadReceived;
    if (id == ids.records) {
        m_uploadRoute = m_uploadTrack = -1;
        m_uploadAnnounced = gps::ByteReader(data).u16();
        m_uploadReceived = 0;
    } else if (id == ids.wptData) {
        WaypointRecord w;
        const int type = gps::dataTypeNumber(m_caps.waypointType);
        // A packet that fails to decode in the claimed waypoint type has already been acknowledged
        // and is simply dropped.
        if (gps::decodeWaypoint(type, data, w))
            m_data.storeWaypoint(asMemoryHoldsIt(w, type));
    } else if (id == ids.rteHdr) {
        SimRoute route;
        if (!gps::decodeRouteHeader(gps::dataTypeNumber(m_caps.routeHeaderType), data,
                                    route.header))
            return;
        // A route header without an identifier takes its comment as its name.
        if (route.header.route_ident.isEmpty())
            route.header.route_ident = route.header.route_comment;
        m_data.routes.append(route);
        m_uploadRoute = static_cast<int>(m_data.routes.size() - 1);
    } else if (id == ids.rteWptData) {
        WaypointRecord w;
        const int type = gps::dataTypeNumber(m_caps.routeWaypointType);
        if (!gps::decodeWaypoint(type, data, w))
            return;
        w = asMemoryHoldsIt(w, type);
        // Route points with no header before them start a new, nameless route.
        if (m_uploadRoute < 0) {
            m_data.routes.append(SimRoute{});
            m_uploadRoute = static_cast<int>(m_data.routes.size() - 1);
        }
        m_data.routes[m_uploadRoute].points.append(w);
    } else if (id == ids.trkHdr) {
        SimTrack track;
        if (!gps::decodeTrackHeader(gps::dataTypeNumber(m_caps.trackHeaderType), data,
                                    track.header))
            return;
        m_data.tracks.append(track);
        m_uploadTrack = static_cast<int>(m_data.tracks.size() - 1);
    } else if (id == ids.trkData) {
        TrackRecord t;
        if (!gps::decodeTrackPoint(gps::dataTypeNumber(m_caps.trackPointType), data, t))
            return;
        // Track points with no header before them go into a new track named ACTIVE LOG.
        if (m_uploadTrack < 0) {
            SimTrack track;
            track.header.ident = QStringLiteral("ACTIVE LOG");
            m_data.tracks.append(track);
            m_uploadTrack = static_cast<int>(m_data.tracks.size() - 1);
        }
        m_data.tracks[m_uploadTrack].points.append(t);
    } else if (id == ids.xferCmplt) {
        gps::ByteReader r(data);
        const quint16 command = r.u16();
        // Ends the current route and track, so the next upload starts its own.
        m_uploadRoute = m_uploadTrack = -1;
        emit uploadFinished(command);
    }
}

// ------------------------------------------------------------- screen

ScreenFormat SimulatedReceiver::screenFormat() const {
    // A valid configured screen takes precedence; otherwise the product's screen is used.
    return m_config.screen.valid() ? m_config.screen : screenFormatOfProduct(m_config.productId);
}

QImage SimulatedReceiver::screenPicture() const {
    const ScreenFormat format = screenFormat();
    return sim::screenPicture(drawMapPage(m_data, format.width, format.height),
                              format.bitsPerPixel);
}

void SimulatedReceiver::queueScreen() {
    const ScreenFormat format = screenFormat();
    const ScreenCanvas page = drawMapPage(m_data, format.width, format.height);
    const QList<QByteArray> packets = screenPackets(page, format);
    // The stop and vanish faults strike half way through the picture too.
    for (qsizetype i = 0; i < packets.size(); ++i)
        m_out.enqueue(Outgoing{pid::ScreenData, packets[i], false, i == packets.size() / 2});
    // Screen packets go straight onto the queue, with no count or completion packet around them.
    pumpOut();
}

// ------------------------------------------------------------- positions

// Each tick reports where the walk is, then walks on for one tick.
WalkSample SimulatedReceiver::nextSample() {
    const WalkSample s = m_walk.sample(QDateTime::currentDateTimeUtc());
    // At a 200 ms interval the walk moves on 0.2 s per tick; the sample returned is the one taken
    // before the move.
    m_walk.advance(m_streamTimer.interval() / 1000.0);
    ++m_epoch;
    if (s.fix)
        m_lastFixed = s;
    return s;
}

void SimulatedReceiver::sendPvt() {
    const WalkSample s = nextSample();
    // Without a fix a unit repeats the last position it stood behind and
    // says the fix is invalid.
    const WalkSample& at = s.fix ? s : m_lastFixed;
    const qint64 unixMs = s.time.toMSecsSinceEpoch();
    // Converts UTC milliseconds to seconds since the Garmin epoch, plus the leap seconds that make
    // it GPS time.
    const double gpsSeconds =
        static_cast<double>(unixMs) / 1000.0 - gps::kGarminEpochOffset + kLeapSeconds;
    // Whole days are rounded down to the start of their week: day 10 gives wn_days 7, and tow is
    // then the seconds since that day began, at least 3 × 86400 here.
    const auto days = static_cast<qint64>(gpsSeconds / 86400.0);
    PvtRecord p;
    p.msl_hght = kGeoidSeparation;
    // alt is height above the ellipsoid: 1200 m above sea level with msl_hght at -32 gives 1232.
    p.alt = static_cast<float>(at.altitude) - p.msl_hght;
    p.epe = static_cast<float>(s.epe);
    p.eph = static_cast<float>(s.eph);
    p.epv = static_cast<float>(s.epv);
    p.fix = s.fix ? 3 : 1;
    p.wn_days = static_cast<quint32>(days - days % 7);
    p.tow = gpsSeconds - static_cast<double>(p.wn_days) * 86400.0;
    p.leap_scnds = kLeapSeconds;
    p.latitude = at.latitude;
    p.longitude = at.longitude;
    // Velocity comes from the current sample even while the position repeats the last fixed one.
    p.east = static_cast<float>(s.east());
    p.north = static_cast<float>(s.north());
    p.up = static_cast<float>(s.climb);
    writeFrame(ids.pvtData, *gps::encodePvt(800, p));
}

void SimulatedReceiver::sendNmea() {
    // Clamped the same way as the timer interval, so the epoch arithmetic matches the tick rate.
    const int rate = std::clamp(m_config.rateHz, 1, SimConfig::kMaxRateHz);
    // m_epoch is read before nextSample increments it, so the first tick of each second is epoch
    // 0, rate, 2·rate and so on.
    const bool firstOfSecond = m_epoch % rate == 0;
    const WalkSample s = nextSample();
    // A slow line cannot carry every sentence: the unit sends what fits,
    // the most important first.
    qint64 budget = std::numeric_limits<qint64>::max();
    if (m_line && m_line->throttled() && m_pty)
        budget = std::max<qint64>(m_pty->baudRate(), 300) / 10 / rate;
    QByteArray bytes;
    const QList<QByteArray> sentences = NmeaSentences::epoch(s, firstOfSecond, rate > 1);
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        // The first two sentences always go out; later ones stop at the first that would overflow
        // the budget.
        if (i >= 2 && bytes.size() + sentences[i].size() > budget)
            break;
        bytes += sentences[i];
    }
    // Counted here because these bytes do not pass through writeFrame.
    m_bytesSent += bytes.size();
    if (m_line)
        m_line->output(bytes);
}

} // namespace trekora::sim
