/*
 * Talks to the receiver through libusb. open() starts a context, opens the unit by vendor and
 * product id, claims interface 0, finds its endpoints and runs a blocking session handshake before
 * any asynchronous transfer exists. After that an interrupt read stays submitted; each
 * data-available notice on it starts a bulk read that resubmits itself until an empty transfer. A
 * repeating timer pumps libusb events, so callbacks run on the owner's thread; decoded
 * application-layer packets are queued and handed on from a zero-interval timer. Writes are
 * synchronous bulk transfers, and failures seen in callbacks go through fail(), which defers
 * close() and the lost signal to the event loop.
 */
#include "gps/link/UsbLink.h"

#include <QPointer>
#include <QtEndian>
#include <libusb.h>

namespace trekora::gps {

namespace {
// Ids of protocol-layer packets: the handshake request, its answer, and the interrupt-pipe notice
// that the bulk pipe has data.
constexpr std::uint16_t kStartSession = 5;
constexpr std::uint16_t kSessionStarted = 6;
constexpr std::uint16_t kDataAvailable = 2;
// Limits for each synchronous write and for each handshake read.
constexpr unsigned kWriteTimeoutMs = 2000;
constexpr unsigned kSessionTimeoutMs = 1000;
constexpr int kEventPollMs = 5;
} // namespace

// The event timer repeats while open; the delivery timer is single-shot with interval 0, so it
// fires on the next turn of the event loop.
UsbLink::UsbLink(QObject* parent) : PacketLink(parent) {
    m_eventTimer.setInterval(kEventPollMs);
    connect(&m_eventTimer, &QTimer::timeout, this, &UsbLink::handleEvents);
    m_deliverTimer.setSingleShot(true);
    m_deliverTimer.setInterval(0);
    connect(&m_deliverTimer, &QTimer::timeout, this, &UsbLink::deliverReceived);
}

// close() cancels and frees the transfers, so none is left submitted carrying a pointer to a
// destroyed object as its user data.
UsbLink::~UsbLink() {
    close();
}

bool UsbLink::open() {
    if (m_handle)
        return true;
    // The pointer is cleared so close() does not call libusb_exit on a context that never started.
    if (libusb_init(&m_context) != 0) {
        m_context = nullptr;
        m_error = QStringLiteral("The USB library could not start");
        return false;
    }
    m_handle = libusb_open_device_with_vid_pid(m_context, kVendorId, kProductId);
    if (!m_handle) {
        m_error = QStringLiteral("No GPS receiver found on USB");
        // close() here also exits the context that libusb_init created.
        close();
        return false;
    }
    libusb_set_auto_detach_kernel_driver(m_handle, 1);
    // The handshake reads from the endpoints found just before; a message already set by
    // startSession() or writePacket() is kept instead of the generic one.
    if (libusb_claim_interface(m_handle, 0) != 0 || !findEndpoints() || !startSession()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The GPS receiver on USB could not be claimed");
        close();
        return false;
    }
    // Transfers are allocated only once the session runs; the bulk one is filled on the first
    // data-available notice.
    m_interruptTransfer = libusb_alloc_transfer(0);
    m_bulkTransfer = libusb_alloc_transfer(0);
    submitInterruptRead();
    m_eventTimer.start();
    return true;
}

// Works on a partly opened link, as the failure paths of open() need: timers stop first so no
// event handling or delivery runs, transfers are released while handle and context still exist,
// and the context is exited last.
void UsbLink::close() {
    m_eventTimer.stop();
    m_deliverTimer.stop();
    m_received.clear();
    releaseTransfers();
    if (m_handle) {
        libusb_release_interface(m_handle, 0);
        libusb_close(m_handle);
        m_handle = nullptr;
    }
    if (m_context) {
        libusb_exit(m_context);
        m_context = nullptr;
    }
}

void UsbLink::releaseTransfers() {
    // Cancel outstanding reads and let libusb deliver their cancellation
    // before the transfers are freed.
    for (libusb_transfer* t : {m_interruptTransfer, m_bulkTransfer}) {
        if (t && m_context)
            libusb_cancel_transfer(t);
    }
    if (m_context) {
        // A one-off 100 ms wait lets cancelled transfers finish; their callbacks see
        // LIBUSB_TRANSFER_CANCELLED and return without resubmitting.
        timeval tv{0, 100000};
        libusb_handle_events_timeout_completed(m_context, &tv, nullptr);
    }
    for (libusb_transfer** t : {&m_interruptTransfer, &m_bulkTransfer}) {
        if (*t) {
            libusb_free_transfer(*t);
            *t = nullptr;
        }
    }
    // Cleared so the first notice after a later open() can submit a bulk read.
    m_bulkPending = false;
}

bool UsbLink::findEndpoints() {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(m_handle), &config) != 0)
        return false;
    bool found = false;
    // Only the first alternate setting of interface 0 is examined; an endpoint address of 0 counts
    // as not found.
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
        const libusb_interface_descriptor& iface = config->interface[0].altsetting[0];
        for (int i = 0; i < iface.bNumEndpoints; ++i) {
            const libusb_endpoint_descriptor& ep = iface.endpoint[i];
            const int kind = ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
            const bool in = (ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
            if (kind == LIBUSB_TRANSFER_TYPE_BULK && in)
                m_bulkIn = ep.bEndpointAddress;
            else if (kind == LIBUSB_TRANSFER_TYPE_BULK) {
                m_bulkOut = ep.bEndpointAddress;
                // Kept for writePacket(), which decides from it whether a zero-length transfer
                // must follow.
                m_maxPacketSize = ep.wMaxPacketSize > 0 ? ep.wMaxPacketSize : 64;
            } else if (kind == LIBUSB_TRANSFER_TYPE_INTERRUPT && in)
                m_interruptIn = ep.bEndpointAddress;
        }
        found = m_bulkIn && m_bulkOut && m_interruptIn;
    }
    libusb_free_config_descriptor(config);
    return found;
}

bool UsbLink::startSession() {
    UsbPacket start;
    start.type = UsbPacket::kProtocolLayer;
    start.packet.id = kStartSession;
    if (!writePacket(start))
        return false;
    UsbPacketDecoder decoder;
    // Up to four reads of one second each, so about four seconds at most; the decoder lives across
    // reads, so a packet split between them is still joined.
    for (int attempt = 0; attempt < 4; ++attempt) {
        int got = 0;
        const int rc = libusb_interrupt_transfer(m_handle, m_interruptIn, m_interruptBuffer,
                                                 sizeof m_interruptBuffer, &got, kSessionTimeoutMs);
        // A timeout still feeds whatever bytes arrived and uses up one attempt; any other error
        // ends the wait at once.
        if (rc != 0 && rc != LIBUSB_ERROR_TIMEOUT)
            break;
        const auto packets =
            decoder.feed(QByteArrayView(reinterpret_cast<const char*>(m_interruptBuffer), got));
        for (const UsbPacket& p : packets) {
            if (p.type == UsbPacket::kProtocolLayer && p.packet.id == kSessionStarted) {
                if (p.packet.data.size() >= 4)
                    m_unitId = qFromLittleEndian<quint32>(p.packet.data.constData());
                return true;
            }
        }
    }
    m_error = QStringLiteral("The GPS receiver on USB did not answer");
    return false;
}

bool UsbLink::writePacket(const UsbPacket& packet) {
    QByteArray bytes = packet.encode();
    int done = 0;
    int rc =
        libusb_bulk_transfer(m_handle, m_bulkOut, reinterpret_cast<unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()), &done, kWriteTimeoutMs);
    // With packets of 64 bytes, an encoded packet of 64 or 128 bytes gets the empty transfer, one
    // of 70 bytes does not.
    if (rc == 0 && bytes.size() % m_maxPacketSize == 0) {
        // A transfer that fills whole USB packets is ended by an empty one.
        rc = libusb_bulk_transfer(m_handle, m_bulkOut, nullptr, 0, &done, kWriteTimeoutMs);
    }
    if (rc != 0) {
        m_error = QString::fromLatin1(libusb_error_name(rc));
        return false;
    }
    return true;
}

// Without acknowledgements, a completed write is the whole of sending, so idle follows at once;
// there is no queue for clearPending() to empty.
void UsbLink::send(const Packet& packet) {
    if (!m_handle)
        return;
    UsbPacket p;
    p.packet = packet;
    if (!writePacket(p)) {
        fail(m_error);
        return;
    }
    emit idle();
}

void UsbLink::submitInterruptRead() {
    // Timeout 0 lets the read wait indefinitely; the callback gets this object back through
    // user_data.
    libusb_fill_interrupt_transfer(m_interruptTransfer, m_handle, m_interruptIn, m_interruptBuffer,
                                   sizeof m_interruptBuffer, &UsbLink::interruptCallback, this, 0);
    if (libusb_submit_transfer(m_interruptTransfer) != 0)
        fail(QStringLiteral("The GPS receiver on USB stopped answering"));
}

void UsbLink::submitBulkRead() {
    // A transfer cannot be submitted twice, so notices arriving while a read is pending are folded
    // into it.
    if (m_bulkPending)
        return;
    libusb_fill_bulk_transfer(m_bulkTransfer, m_handle, m_bulkIn, m_bulkBuffer, sizeof m_bulkBuffer,
                              &UsbLink::bulkCallback, this, 0);
    if (libusb_submit_transfer(m_bulkTransfer) == 0)
        m_bulkPending = true;
}

void UsbLink::handleEvents() {
    if (!m_context)
        return;
    timeval zero{0, 0};
    // A zero timeout handles only what is ready; callbacks run here, inside the timer slot.
    libusb_handle_events_timeout_completed(m_context, &zero, nullptr);
}

void UsbLink::interruptCallback(libusb_transfer* transfer) {
    static_cast<UsbLink*>(transfer->user_data)->onInterruptDone(transfer);
}

void UsbLink::bulkCallback(libusb_transfer* transfer) {
    static_cast<UsbLink*>(transfer->user_data)->onBulkDone(transfer);
}

void UsbLink::onInterruptDone(libusb_transfer* transfer) {
    if (transfer->status == LIBUSB_TRANSFER_CANCELLED)
        return;
    if (transfer->status == LIBUSB_TRANSFER_NO_DEVICE ||
        transfer->status == LIBUSB_TRANSFER_ERROR) {
        fail(QStringLiteral("The GPS receiver on USB went away"));
        return;
    }
    // The decoder is a member so a packet split across interrupt transfers is joined; any status
    // other than the ones above still decodes what arrived.
    const auto packets = m_interruptDecoder.feed(
        QByteArrayView(reinterpret_cast<const char*>(transfer->buffer), transfer->actual_length));
    QList<UsbPacket> application;
    for (const UsbPacket& p : packets) {
        if (p.type == UsbPacket::kProtocolLayer && p.packet.id == kDataAvailable)
            submitBulkRead();
        else if (p.type == UsbPacket::kApplicationLayer)
            application.append(p);
    }
    dispatch(application);
    // fail() leaves the handle set until its deferred close, but its paths have returned before
    // reaching here.
    if (m_handle)
        submitInterruptRead();
}

void UsbLink::onBulkDone(libusb_transfer* transfer) {
    // Cleared first so this read can be resubmitted and later notices can start a new one.
    m_bulkPending = false;
    if (transfer->status == LIBUSB_TRANSFER_CANCELLED)
        return;
    if (transfer->status == LIBUSB_TRANSFER_NO_DEVICE ||
        transfer->status == LIBUSB_TRANSFER_ERROR) {
        fail(QStringLiteral("The GPS receiver on USB went away"));
        return;
    }
    if (transfer->actual_length == 0)
        return; // the unit has nothing more
    dispatch(m_bulkDecoder.feed(
        QByteArrayView(reinterpret_cast<const char*>(transfer->buffer), transfer->actual_length)));
    if (m_handle)
        submitBulkRead();
}

// Packets are handed on outside libusb's callbacks, on the next turn of the
// event loop: a handler may let events run (libusb events are handled again
// from there, which they cannot be inside a callback) or close the link.
void UsbLink::dispatch(const QList<UsbPacket>& packets) {
    // Bulk packets arrive here unfiltered, so only application-layer ones are kept.
    for (const UsbPacket& p : packets) {
        if (p.type == UsbPacket::kApplicationLayer)
            m_received.enqueue(p.packet);
    }
    if (!m_received.isEmpty() && !m_deliverTimer.isActive())
        m_deliverTimer.start();
}

void UsbLink::deliverReceived() {
    const QPointer<UsbLink> self(this);
    // The loop stops once the object is destroyed or a handler has closed the link.
    while (self && isOpen() && !m_received.isEmpty()) {
        const Packet packet = m_received.dequeue();
        // Should a handler run a nested event loop, the packets after this
        // one are handed on from there.
        if (!m_received.isEmpty() && !m_deliverTimer.isActive())
            m_deliverTimer.start();
        emit packetReceived(packet);
    }
}

void UsbLink::fail(const QString& reason) {
    // Ignored when closed or not yet open; the flag keeps both pipes failing together from
    // scheduling two closes and two lost signals.
    if (!m_handle || m_failing)
        return;
    m_failing = true;
    m_error = reason;
    // Closing happens after libusb has returned from its callback.
    QTimer::singleShot(0, this, [this, reason] {
        close();
        m_failing = false;
        // Emitted after close(), so handlers already see isOpen() false.
        emit lost(reason);
    });
}

} // namespace trekora::gps
