// The link's incoming side: packets from the receiver fill the record
// objects and are announced, first as PacketReceived and then as typed
// events; NMEA lines, screen image data and the link's problem reports.
#include "gps/GarminLink.h"

#include "gps/link/SerialLink.h"
#include "gps/protocol/ByteIO.h"
#include "gps/protocol/DataTypes.h"

#include <utility>

namespace trekora {

using gps::Packet;
namespace pid = gps::pid;

namespace {

// Compares the XOR of every byte between the leading '$' and the last '*' with the two hex digits
// after the star: "$A*41" passes, since 'A' is 0x41. Text after those two digits, such as a line
// end, is ignored.
bool nmeaChecksumOk(const QByteArray& line) {
    const auto star = line.lastIndexOf('*');
    if (star < 0)
        return true; // sentences without a checksum are allowed
    // Fewer than two characters after the star cannot hold a checksum.
    if (line.size() < star + 3)
        return false;
    quint8 sum = 0;
    for (qsizetype i = 1; i < star; ++i)
        sum ^= static_cast<quint8>(line[i]);
    bool ok = false;
    // Digits that are not hex fail the parse, and the sentence counts as bad.
    const uint given = line.mid(star + 1, 2).toUInt(&ok, 16);
    return ok && given == sum;
}

} // namespace

// ------------------------------------------------------------- incoming

void GarminLink::onAcknowledged(quint8 kind) {
    // sendAndWaitAck compares this count before and after sending, together with the last kind.
    ++m_ackCount;
    m_lastAck = kind;
    // The caller's upload advances on acknowledgements: hand each one over.
    const QByteArray ack = gps::packetBytes(Packet{pid::Ack, u16Data(kind)});
    QPointer<GarminLink> self(this);
    emit PacketReceived(ack);
    // Any handler may delete the component; the QPointer is checked before members are touched
    // again.
    if (!self)
        return;
    emit ackReceived(kind);
    if (self)
        checkWaits();
}

void GarminLink::onPacket(const Packet& packet) {
    // The end of a transfer stops the stall timer before anyone hears of it:
    // the caller may show a box about the transfer for as long as the user
    // likes, and the transfer is over.
    const bool complete = packet.id == m_ids->xferCmplt;
    // Only a transfer-complete inside a download started here ends it; one the receiver sends on
    // its own is still announced, as Other.
    const bool transferEnds = complete && m_transfer != Transfer::None;
    // A handler may run a nested event loop in which the next packets
    // arrive: what this packet ended is kept here, not in the component.
    const gps::TransferKind ended = transferEnds ? transferKind() : gps::TransferKind::Other;
    if (transferEnds) {
        m_transfer = Transfer::None;
        m_transferTimer.stop();
    } else if (m_transfer != Transfer::None && m_transferTimer.isActive()) {
        m_transferTimer.start(m_timing.transferStallMs);
    }
    QPointer<GarminLink> self(this);
    // Cleared first, so a packet without a typed event cannot announce the previous packet's.
    m_announce = nullptr;
    // A records packet raises transferStarted with the count it carries.
    const bool counted = packet.id == m_ids->records;
    if (applyPacket(packet)) {
        // Announcement, transfer kind and count are taken before any emit, since a handler's
        // nested loop may handle later packets and overwrite them.
        const Announcement announce = std::exchange(m_announce, nullptr);
        const gps::TransferKind running = transferKind();
        const quint16 count = m_recordCount;
        emit PacketReceived(gps::packetBytes(packet));
        if (!self)
            return;
        if (announce)
            announce();
        if (!self)
            return;
        if (counted)
            emit transferStarted(running, count);
        if (!self)
            return;
    }
    // DataCounts comes only for a download started here, and before transferFinished.
    if (complete) {
        if (transferEnds) {
            emit DataCounts(m_countWaypoints, m_countProximity, m_countRoutePoints,
                            m_countTrackPoints);
            if (!self)
                return;
        }
        emit transferFinished(ended);
        if (!self)
            return;
    }
    checkWaits();
}

// Fills the record the packet carries; false when the packet is not for the
// program (unreadable records are reported, not passed on).
bool GarminLink::applyPacket(const Packet& packet) {
    // Packets of fixed kinds are checked first; the rest depend on m_ids.
    const quint16 id = packet.id;
    if (id == pid::ProductData) {
        if (!gps::decodeProduct(packet.data, m_product))
            return false;
        m_productSeen = true;
        // Each product packet restarts the settle timer; if no protocol array follows in
        // productSettleMs, finishProductData falls back to the classic protocols.
        m_productSettleTimer.start(m_timing.productSettleMs);
        m_announce = announceProduct();
        return true;
    }
    if (id == pid::ProtocolArray) {
        m_caps = gps::Capabilities::fromProtocolArray(packet.data);
        m_capsSeen = true;
        // The array picks the packet kinds for every later packet and request: L002 kinds for
        // L002, L001 kinds for anything else.
        m_ids = m_caps.linkProtocol == QLatin1String("L002") ? &pid::L002 : &pid::L001;
        // An unknown link protocol is reported, and handling goes on with the L001 kinds.
        if (!m_caps.linkProtocol.isEmpty() && m_caps.linkProtocol != QLatin1String("L001") &&
            m_caps.linkProtocol != QLatin1String("L002"))
            raiseProblem(TransferStopped,
                         QStringLiteral("The GPS uses the link protocol %1, which this program "
                                        "does not know. Transfers may fail.")
                             .arg(m_caps.linkProtocol));
        m_announce = announceCapabilities();
        return true;
    }
    if (id == pid::BaudAccepted) {
        gps::ByteReader r(packet.data);
        const quint32 rate = r.u32();
        // A packet too short for four bytes gives -1, which still ends ChangeBaudRate's wait
        // instead of letting it time out.
        m_acceptedRate = r.failed() ? -1 : static_cast<qint32>(rate);
        return true;
    }
    if (id == pid::ScreenData) {
        onScreenData(packet.data);
        return true;
    }
    if (id == m_ids->records) {
        gps::ByteReader r(packet.data);
        // The count RecordCount() returns and onPacket passes on with transferStarted.
        m_recordCount = r.u16();
        return true;
    }
    // The first data byte names the acknowledged kind.
    if (id == pid::Ack && !packet.data.isEmpty()) {
        // Links that take acknowledgements themselves never pass one on.
        m_announce = announceAck(static_cast<quint8>(packet.data[0]));
        return true;
    }
    // Waypoint category packets raise only tallyReceived; nothing is decoded.
    if (id == m_ids->wptCat) {
        m_announce = announceTally();
        return true;
    }
    return applyDataPacket(packet);
}

// How each record packet of a transfer is read: its packet kind, the
// decoder and the data type the receiver announced for it, what an
// unreadable one is called, the count it adds to and the event that
// announces it.
struct GarminLink::RecordRoute {
    quint16 id;
    // Decodes into the link's own record; each entry is a lambda without captures, so it fits a
    // plain function pointer.
    bool (*decode)(int type, QByteArrayView data, GarminLink& link);
    // A reference to the capability string, read as it stands when this packet arrives.
    const QString& type;
    int defaultType;
    const char* what;
    // Counter to raise, or null for headers and links, which are not counted.
    qint32* count;
    // Builds the typed event from the record just filled.
    Announcement (GarminLink::*announce)();
};

bool GarminLink::applyDataPacket(const Packet& packet) {
    const quint16 id = packet.id;
    const QByteArray& d = packet.data;
    // Date, position and PVT packets have their own flags and defaults and do not count as
    // transfer records.
    if (id == m_ids->dateTimeData) {
        if (!gps::decodeDateTime(typeOr(m_caps.dateTimeType, 600), d, m_dateTime))
            return false;
        m_dateTimeSeen = true;
        m_announce = announceDateTime();
        return true;
    }
    if (id == m_ids->positionData) {
        if (!gps::decodePosition(typeOr(m_caps.positionType, 700), d, m_position))
            return false;
        m_announce = announcePosition();
        return true;
    }
    if (id == m_ids->pvtData) {
        if (!gps::decodePvt(typeOr(m_caps.pvtType, 800), d, m_pvt))
            return false;
        // Lets a Pause after StartPositionStream end as soon as the first record is in.
        m_pvtArrived = true;
        m_announce = announcePvt();
        return true;
    }

    using L = GarminLink;
    // Built for each packet, so the ids and capability strings are those in force now, after any
    // protocol array. TrkHdrAlt is decoded like the link protocol's track header.
    const RecordRoute routes[] = {
        {m_ids->wptData,
         [](int t, QByteArrayView v, L& l) { return gps::decodeWaypoint(t, v, l.m_waypoint); },
         m_caps.waypointType, 100, "waypoints", &m_countWaypoints, &L::announceWaypoint},
        {m_ids->prxWptData,
         [](int t, QByteArrayView v, L& l) { return gps::decodeWaypoint(t, v, l.m_waypoint); },
         m_caps.proximityWaypointType, 400, "proximity waypoints", &m_countProximity,
         &L::announceProximity},
        {m_ids->rteHdr,
         [](int t, QByteArrayView v, L& l) { return gps::decodeRouteHeader(t, v, l.m_route); },
         m_caps.routeHeaderType, 200, "route headers", nullptr, &L::announceRouteHeader},
        {m_ids->rteWptData,
         [](int t, QByteArrayView v, L& l) { return gps::decodeWaypoint(t, v, l.m_waypoint); },
         m_caps.routeWaypointType, 100, "route points", &m_countRoutePoints,
         &L::announceRoutePoint},
        {m_ids->rteLinkData,
         [](int t, QByteArrayView v, L& l) { return gps::decodeRouteLink(t, v, l.m_route); },
         m_caps.routeLinkType, 210, "route links", nullptr, &L::announceRouteLink},
        {m_ids->trkHdr,
         [](int t, QByteArrayView v, L& l) { return gps::decodeTrackHeader(t, v, l.m_track); },
         m_caps.trackHeaderType, 310, "track headers", nullptr, &L::announceTrackHeader},
        {pid::TrkHdrAlt,
         [](int t, QByteArrayView v, L& l) { return gps::decodeTrackHeader(t, v, l.m_track); },
         m_caps.trackHeaderType, 310, "track headers", nullptr, &L::announceTrackHeader},
        {m_ids->trkData,
         [](int t, QByteArrayView v, L& l) { return gps::decodeTrackPoint(t, v, l.m_track); },
         m_caps.trackPointType, 300, "track points", &m_countTrackPoints, &L::announceTrackPoint},
    };
    for (const RecordRoute& route : routes) {
        if (route.id != id)
            continue;
        // A packet that does not decode is reported once per transfer and dropped: no
        // PacketReceived, no count, no event.
        if (!route.decode(typeOr(route.type, route.defaultType), d, *this)) {
            reportUnreadable(QString::fromLatin1(route.what), route.type);
            return false;
        }
        if (route.count)
            ++*route.count;
        // Counts records only inside a download started here.
        if (m_transfer != Transfer::None)
            ++m_transferRecords;
        m_announce = (this->*route.announce)();
        return true;
    }
    // Kinds not in the table, transfer-complete among them, go on to PacketReceived without a
    // typed event.
    return true;
}

// Each announcement carries a copy of its record, taken when the packet was
// read: handlers of earlier events may let the next packets in first.
GarminLink::Announcement GarminLink::announcePvt() {
    return [this, pvt = m_pvt] { emit pvtReceived(pvt); };
}
GarminLink::Announcement GarminLink::announceWaypoint() {
    return [this, w = m_waypoint] { emit waypointReceived(w, gps::WaypointKind::Waypoint); };
}
GarminLink::Announcement GarminLink::announceProximity() {
    return [this, w = m_waypoint] { emit waypointReceived(w, gps::WaypointKind::Proximity); };
}
GarminLink::Announcement GarminLink::announceRoutePoint() {
    return [this, w = m_waypoint] { emit waypointReceived(w, gps::WaypointKind::RoutePoint); };
}
GarminLink::Announcement GarminLink::announceRouteHeader() {
    return [this, r = m_route] { emit routeHeaderReceived(r); };
}
GarminLink::Announcement GarminLink::announceRouteLink() {
    return [this, r = m_route] { emit routeLinkReceived(r); };
}
GarminLink::Announcement GarminLink::announceTrackHeader() {
    return [this, t = m_track] { emit trackHeaderReceived(t); };
}
GarminLink::Announcement GarminLink::announceTrackPoint() {
    return [this, t = m_track] { emit trackPointReceived(t); };
}
GarminLink::Announcement GarminLink::announceProduct() {
    return [this, p = m_product] { emit productReceived(p); };
}
GarminLink::Announcement GarminLink::announceCapabilities() {
    return [this, c = m_caps] { emit capabilitiesReceived(c); };
}
GarminLink::Announcement GarminLink::announceDateTime() {
    return [this, d = m_dateTime] { emit dateTimeReceived(d); };
}
GarminLink::Announcement GarminLink::announcePosition() {
    return [this, p = m_position] { emit positionReceived(p); };
}
GarminLink::Announcement GarminLink::announceTally() {
    // A tally carries nothing the program keeps, so nothing is captured.
    return [this] { emit tallyReceived(); };
}
GarminLink::Announcement GarminLink::announceAck(quint8 kind) {
    return [this, kind] { emit ackReceived(kind); };
}

// The flag is shared with sendRecord and onScreenData's request, so one transfer raises at most
// one format report; startTransfer, SendRecordCount and RequestScreenShot clear it.
void GarminLink::reportUnreadable(const QString& what, const QString& type) {
    if (m_transferProblemRaised)
        return; // once per transfer is enough
    m_transferProblemRaised = true;
    // A blank type is shown as "(unknown)": the receiver named none and the fallback type did not
    // decode.
    const QString format = type.trimmed().isEmpty() ? QStringLiteral("(unknown)") : type;
    raiseProblem(TransferStopped,
                 QStringLiteral("The GPS sends %1 in the format \"%2\", which this program "
                                "cannot read. Those records are skipped.")
                     .arg(what, format));
}

// Bad data ends the request with code 3. Progress is capped at 99 until the image is complete, so
// only the final event carries 100 and a picture.
void GarminLink::onScreenData(const QByteArray& data) {
    if (!m_screenWanted)
        return;
    if (!m_screen.add(data)) {
        m_screenWanted = false;
        raiseProblem(TransferStopped,
                     QStringLiteral("The screen image from the GPS could not be read."));
        return;
    }
    QPointer<GarminLink> self(this);
    // Nothing is reported until the assembler has started the image.
    if (!m_screen.started())
        return;
    if (m_screen.complete()) {
        m_screenWanted = false;
        // Raised twice, as ImageProgress and as imageProgress; the second only if the first left
        // the component alive.
        emit ImageProgress(100, m_screen.image());
        if (self)
            emit imageProgress(100, m_screen.image());
        return;
    }
    const auto percent = static_cast<qint16>(std::min(99, m_screen.percent()));
    emit ImageProgress(percent, QImage());
    if (self)
        emit imageProgress(percent, QImage());
}

// Every line marks the port as speaking NMEA, which ends RequestProductData's wait. Lines starting
// with '$' are split by checksum into good and bad sentences; other lines raise only LineReceived.
void GarminLink::onLine(const QByteArray& line) {
    const QString text = QString::fromLatin1(line);
    m_nmeaSeen = true;
    QPointer<GarminLink> self(this);
    emit LineReceived(text);
    if (!self)
        return;
    if (line.startsWith('$') && nmeaChecksumOk(line)) {
        emit SentenceReceived(text, QString());
        if (!self)
            return;
        emit sentenceReceived(text);
        if (!self)
            return;
    } else if (line.startsWith('$')) {
        emit badSentenceReceived(text);
        if (!self)
            return;
    }
    checkWaits();
}

// ------------------------------------------------------------- problems

void GarminLink::onSendFailed(gps::PacketLink::SendFailure failure, const Packet& packet) {
    // Every failure ends waits that watch m_sendFailed; during a baud rate change nothing more
    // happens.
    m_sendFailed = true;
    checkWaits();
    if (m_quietFailures)
        return;
    if (packet.id == m_ids->commandData)
        m_transferTimer.stop(); // the request never got through
    const bool refused = failure == gps::PacketLink::SendFailure::Rejected;
    // Tries are retries plus one: with 3 retries the message says 4.
    const QString message =
        refused ? QStringLiteral("The GPS did not understand a packet (kind %1) after %2 tries.")
                      .arg(packet.id)
                      .arg(m_timing.retries + 1)
                : QStringLiteral("The GPS did not acknowledge a packet (kind %1) after %2 tries.")
                      .arg(packet.id)
                      .arg(m_timing.retries + 1);
    // The packet's bytes go with the problem so the handler can hand them to ResendPacket.
    raiseProblem(refused ? NotUnderstood : NotAcknowledged, message, gps::packetBytes(packet));
}

// The stall timer may fire after the transfer has ended; only a running transfer is reported, and
// the link stays open.
void GarminLink::onTransferStalled() {
    if (m_transfer == Transfer::None)
        return;
    m_transfer = Transfer::None;
    raiseProblem(TransferStopped,
                 QStringLiteral("The transfer stopped: the GPS fell silent before it was "
                                "complete."));
}

// The transfer and all waits end first, so blocked waitUntil calls return false. The loss is then
// offered as code 4 up to kMaxDeviceRetries times; any answer but 4, or every reopen failing,
// closes the port and raises PortLost.
void GarminLink::onLinkLost(const QString& reason) {
    m_transfer = Transfer::None;
    m_transferTimer.stop();
    m_sendFailed = true;
    checkWaits();
    QPointer<GarminLink> self(this);
    for (int attempt = 0; attempt < kMaxDeviceRetries; ++attempt) {
        qint16 code = DeviceLost;
        emit LinkProblem(code,
                         QStringLiteral("The connection to the GPS was lost (%1).").arg(reason),
                         QByteArray());
        if (!self)
            return;
        if (code != kAnswerRetry) {
            ClosePort();
            emit PortLost();
            return;
        }
        // Keeps a failing OpenPort from starting reportUnopenedSource's own retry loop inside this
        // one.
        m_reopening = true;
        const bool reopened = OpenPort();
        m_reopening = false;
        if (reopened)
            return;
    }
    ClosePort();
    emit PortLost();
}

// The handler's answer is not read here; only the device-loss loops act on it.
void GarminLink::raiseProblem(qint16 code, const QString& message, const QByteArray& packet) {
    qint16 answer = code;
    emit LinkProblem(answer, message, packet);
}

// Maps the private transfer state to the public kind; None and Other both become Other.
gps::TransferKind GarminLink::transferKind() const {
    switch (m_transfer) {
    case Transfer::Waypoints:
        return gps::TransferKind::Waypoints;
    case Transfer::Routes:
        return gps::TransferKind::Routes;
    case Transfer::Tracks:
        return gps::TransferKind::Tracks;
    case Transfer::None:
    case Transfer::Other:
        break;
    }
    return gps::TransferKind::Other;
}

} // namespace trekora
