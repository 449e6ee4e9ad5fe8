/*
 * Owns the NMEA viewer and the screen-shot window for the main window and wires them to the Garmin
 * link. Each sentence the link emits, with a good or bad checksum, goes to the viewer, which is
 * created on first use. A screen-shot fetch is tracked by m_fetching and a single-shot stall
 * timer. mnuDDownload_Click starts both and each ImageProgress restarts the timer. The fetch ends
 * at 100 percent or in fetchFailed, which the timer, a lost connection, a stopped transfer or a
 * closed link can call.
 */
#include "app/ReceiverViews.h"

#include "app/ReceiverConnection.h"
#include "app/frmImage.h"
#include "app/frmMain.h"
#include "app/frmNMEAViewer.h"
#include "core/UserInteraction.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "table/GpsTable.h"

namespace trekora {

namespace {
// Units of this product send their screen upside down.
constexpr std::int16_t kTurnedScreenProduct = 129;
} // namespace

ReceiverViews::ReceiverViews(frmMain& window) : QObject(&window), m_window(window) {
    GarminLink& link = window.garmin();
    connect(&link, &GarminLink::sentenceReceived, this,
            [this](const QString& s) { feedSentence(s, nmea::Checksum::Good); });
    connect(&link, &GarminLink::badSentenceReceived, this,
            [this](const QString& s) { feedSentence(s, nmea::Checksum::Bad); });
    connect(&link, &GarminLink::ImageProgress, this, &ReceiverViews::ImageProgress);
    connect(&window.session(), &ReceiverSession::connectionLost, this, [this] {
        if (m_fetching)
            fetchFailed(
                QStringLiteral("The picture did not arrive: the connection to the GPS was lost."));
    });
    // A picture the link cannot read ends the fetch with the link's own words.
    connect(
        &link, &GarminLink::LinkProblem, this,
        [this](qint16& code, const QString& message, const QByteArray&) {
            // Only a stopped transfer ends a fetch here; other problem codes are left to the
            // connection's own handling.
            if (code == GarminLink::TransferStopped && m_fetching)
                fetchFailed(message);
        },
        Qt::DirectConnection);
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, [this] {
        fetchFailed(QStringLiteral(
            "The picture did not arrive: the GPS fell silent before it was complete."));
    });
}

// A window that is already destroyed leaves its QPointer null, and deleting null does nothing.
ReceiverViews::~ReceiverViews() {
    delete m_image.data();
    delete m_nmea.data(); // stores its check boxes
}

// Null when the window has no direct child of this type.
ReceiverViews* ReceiverViews::of(const frmMain& window) {
    return window.findChild<ReceiverViews*>(QString(), Qt::FindDirectChildrenOnly);
}

frmNMEAViewer* ReceiverViews::loadedNmeaViewer() const {
    return m_nmea;
}

frmImage* ReceiverViews::imageWindow() const {
    return m_image;
}

void ReceiverViews::leaveOnTopBand() {
    if (!m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const bool visible = m_window.isVisible();
    // Changing a window flag hides a visible widget in Qt, so the window is shown again when it
    // was visible before.
    m_window.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible)
        m_window.show();
}

// --- NMEA viewer ------------------------------------------------------------------

frmNMEAViewer& ReceiverViews::nmeaViewer() {
    if (!m_nmea)
        m_nmea = new frmNMEAViewer(&m_window);
    return *m_nmea;
}

void ReceiverViews::feedSentence(const QString& sentence, nmea::Checksum checksum) {
    nmeaViewer().feed(sentence, checksum);
}

void ReceiverViews::mnuViewNMEA_Click() {
    leaveOnTopBand();
    frmNMEAViewer& viewer = nmeaViewer();
    viewer.show();
    viewer.raise();
    viewer.activateWindow();
}

// --- screen shot ------------------------------------------------------------------

void ReceiverViews::openImageWindow() {
    if (m_image)
        return;
    // The session's screen-shot flag is set while the window exists; the destroyed handler clears
    // it and also ends any fetch and its timer.
    m_image = new frmImage(&m_window);
    connect(m_image, &frmImage::downloadRequested, this, &ReceiverViews::onFetchRequested);
    // While the window is loaded the periodic refresh stays away from the link.
    m_window.session().setScreenShotBusy(true);
    connect(m_image, &QObject::destroyed, this, [this] {
        m_window.session().setScreenShotBusy(false);
        m_fetching = false;
        m_stall.stop();
    });
    m_image->Open();
}

void ReceiverViews::mnuDDownload_Click() {
    if (!m_window.connection().screenShotCapable()) {
        userInteraction().message(
            QStringLiteral("The software on your Garmin is too old and, as a result, can not ") +
                QStringLiteral("handle the screen shot functionality."),
            QStringLiteral("Trekora"), Buttons::Ok, Icon::Critical);
        return;
    }
    m_window.table().setRecordCounter(0);
    openImageWindow();
    m_image->showLoading();
    m_fetching = true;
    // The stall timer starts before the request, so a request that never brings any progress still
    // ends in fetchFailed.
    m_stall.start(m_window.garmin().timing().transferStallMs);
    m_window.garmin().RequestScreenShot();
    if (!m_window.garmin().isOpen())
        fetchFailed(QStringLiteral("The picture did not arrive: the GPS is not connected."));
    // The QPointer is null once the window is destroyed, so a window already closed is not raised.
    if (!m_image)
        return;
    leaveOnTopBand();
    m_image->raise();
    m_image->activateWindow();
}

void ReceiverViews::onFetchRequested() {
    // A picture on its way, or a transfer holding the link, waits for the next request.
    if (m_fetching || m_window.session().transferBusy())
        return;
    mnuDDownload_Click();
}

void ReceiverViews::ImageProgress(qint16 percent, const QImage& picture) {
    if (!m_image || !m_fetching)
        return;
    m_stall.start(m_window.garmin().timing().transferStallMs);
    m_image->setProgress(percent);
    // Only a report above 99, i.e. 100 percent, completes the fetch; the picture is turned for
    // product 129.
    if (percent <= 99)
        return;
    m_fetching = false;
    m_stall.stop();
    m_image->ShowImage(picture,
                       m_window.garmin().ProductRecord().product_id == kTurnedScreenProduct);
}

void ReceiverViews::fetchFailed(const QString& text) {
    // The timer is stopped even when no fetch is running, and the failure text is shown only while
    // the window is loaded.
    m_stall.stop();
    if (!m_fetching)
        return;
    m_fetching = false;
    if (m_image)
        m_image->showFailure(text);
}

} // namespace trekora
