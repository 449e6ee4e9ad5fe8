/*
 * Connects the real-time tracking engine to the main window and the receiver. It owns the
 * RealTimeTracking object and passes itself as both of its callback interfaces. It forwards
 * position and sentence signals from the link into tracking, and answers tracking's calls by
 * reading or changing the window, the receiver session and the connection. The real-time window is
 * made on first open and deleted with the controller. In quiet mode no question or error box
 * reaches the user: inputs take their defaults and messages go to the quiet report.
 */
#include "app/RealTimeController.h"

#include "app/EventWait.h"
#include "app/MainControls.h"
#include "app/QuietDriver.h"
#include "app/ReceiverConnection.h"
#include "app/frmMain.h"
#include "app/frmRealTime.h"
#include "core/UserInteraction.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "proj/CurrentProjection.h"
#include "proj/ProjectionBridge.h"

#include <QLabel>

namespace trekora {

namespace {

// START waits this long for a transfer to let go of the link.
constexpr int kLinkWaitMs = 60 * 1000;

} // namespace

RealTimeController::RealTimeController(frmMain& window)
    : m_window(window),
      m_tracking(std::make_unique<realtime::RealTimeTracking>(window.table(), *this, *this)) {
    // Tracking always has a hosts object: m_noHosts stands in until setHosts gives a real one, and
    // again whenever setHosts is given null.
    m_tracking->setHosts(&m_noHosts);
    GarminLink& link = window.garmin();
    // Link signals are forwarded as they arrive; these connections end with this controller, which
    // is their context object.
    connect(&link, &GarminLink::pvtReceived, this,
            [this](const PvtRecord& pvt) { m_tracking->onPvt(pvt); });
    connect(&link, &GarminLink::sentenceReceived, this,
            [this](const QString& sentence) { m_tracking->onSentence(sentence); });
}

// The real-time window is deleted together with the controller; when no window was made, deleting
// null does nothing.
RealTimeController::~RealTimeController() {
    delete m_realTimeWindow.data();
}

frmRealTime* RealTimeController::window() const {
    return m_realTimeWindow;
}

void RealTimeController::setHosts(realtime::RealTimeHosts* hosts) {
    m_tracking->setHosts(hosts ? hosts : &m_noHosts);
}

void RealTimeController::mnuStartRealTime_Click() {
    m_tracking->mnuStartRealTime_Click();
}

void RealTimeController::mnuStopRealTime_Click() {
    m_tracking->mnuStopRealTime_Click();
}

void RealTimeController::unload() {
    closeWindow();
}

// --- the receiver -------------------------------------------------------------------

bool RealTimeController::linkBusy() const {
    // The link counts as busy during a host step as well as during a receiver transfer.
    return m_hostStep || m_window.session().transferBusy();
}

// Returns once the session frees the link, or after one minute at most.
void RealTimeController::waitForLinkFree() {
    m_window.session().waitUntilLinkFree(kLinkWaitMs);
}

bool RealTimeController::nmeaMode() const {
    return m_window.connection().nmeaMode();
}

void RealTimeController::startPositionStream() {
    m_window.garmin().StartPositionStream();
}

void RealTimeController::stopPositionStream() {
    m_window.garmin().StopPositionStream();
}

std::optional<DateTimeRecord> RealTimeController::requestDateTime() {
    GarminLink& link = m_window.garmin();
    // Asks for the date and time, then returns whatever record the link holds; an empty optional
    // means that none is available.
    link.RequestDateTime();
    return link.DateTimeRecord();
}

bool RealTimeController::realTimeFlag() const {
    return m_window.session().realTimeActive();
}

void RealTimeController::setRealTimeFlag(bool on) {
    m_window.session().setRealTimeActive(on);
}

// --- the main window ------------------------------------------------------------------

void RealTimeController::setControls(ControlState state) {
    m_window.Set_Controls(state);
}

void RealTimeController::setMessage(const QString& text) {
    m_window.Set_Msg(text);
}

bool RealTimeController::stopCommandEnabled() const {
    return m_window.isControlEnabled(QStringLiteral("mnuStopRT"));
}

bool RealTimeController::metersTicked() const {
    return m_window.unitsMeters();
}

void RealTimeController::leaveTopBand() {
    // Only a window that stays on top is changed; for any other window the call does nothing, so
    // repeated calls cost nothing.
    if (!m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const bool visible = m_window.isVisible();
    m_window.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible)
        m_window.show(); // changing the flags hides a window
}

void RealTimeController::showPosition(const QString& latitude, const QString& longitude) {
    m_window.showPosition(latitude, longitude);
}

void RealTimeController::showAltitude(const QString& text) {
    m_window.controls().lblAlt->setText(text);
}

void RealTimeController::showEpe(const QString& text) {
    m_window.controls().lblepe->setText(text);
}

void RealTimeController::showNmeaMode() {
    ReceiverInfo& info = m_window.connection().info();
    info.productId = QStringLiteral("NMEA");
    info.format1.clear();
    info.format2.clear();
    // Every sentence says so; the label changes (and the window lays out) once.
    if (m_window.controls().lblGPSDesc1->text() != QLatin1String("NMEA Mode"))
        m_window.showReceiverDescription(QStringLiteral("NMEA Mode"));
}

void RealTimeController::showDate(const QString& text) {
    m_window.connection().info().date = text;
}

void RealTimeController::showTime(const QString& text) {
    m_window.connection().info().time = text;
}

void RealTimeController::showProjectionFailure(const QString& definition) {
    const QString text = QStringLiteral("Error projecting points to ") + definition;
    // Quiet mode reports the failure as a line instead of showing a dialog.
    if (m_window.quietMode())
        m_window.quietReport(text);
    else
        userInteraction().message(text, QStringLiteral("Projection Error"));
}

QString RealTimeController::temporaryShapefile() const {
    return m_window.temporaryShapefile();
}

// --- the real-time window ---------------------------------------------------------------

void RealTimeController::openWindow() {
    // The window is made on first use and kept; in quiet or minimize mode, open is told so.
    if (!m_realTimeWindow)
        m_realTimeWindow = new frmRealTime(*m_tracking);
    m_realTimeWindow->open(m_window.quietMode() || m_window.minimizeMode());
}

void RealTimeController::closeWindow() {
    if (m_realTimeWindow)
        m_realTimeWindow->closeWindow();
}

void RealTimeController::showProjected(const QString& x, const QString& y) {
    if (m_realTimeWindow)
        m_realTimeWindow->showProjected(x, y);
}

void RealTimeController::enableGisDisplay(bool gisPresent, bool trackUpAvailable) {
    if (m_realTimeWindow)
        m_realTimeWindow->enableGisDisplay(gisPresent, trackUpAvailable);
}

// Projects one longitude and latitude pair with the current projection. ok stays false when there
// is no projection, the call fails or either cell is empty. definition is filled as soon as it is
// known, so a failure can name it.
realtime::ProjectedPosition RealTimeController::project(double longitude, double latitude) {
    realtime::ProjectedPosition p;
    const std::optional<QString> definition = getProjectionDescription(false);
    if (!definition)
        return p;
    p.definition = *definition;
    const ProjectedPoints result = Project_Points({longitude}, {latitude}, *definition, true);
    if (!result.status.ok() || result.x.value(0).isEmpty() || result.y.value(0).isEmpty())
        return p;
    p.ok = true;
    p.xText = result.x[0];
    p.yText = result.y[0];
    // The numbers are parsed from the same text that is shown, so the display and the numbers
    // agree.
    p.x = p.xText.toDouble();
    p.y = p.yText.toDouble();
    return p;
}

// --- questions ------------------------------------------------------------------

QString RealTimeController::inputText(const QString& prompt, const QString& title,
                                      const QString& defaultText) {
    // Quiet logging has nobody to ask: the default name stands.
    if (m_window.quietMode())
        return defaultText;
    return userInteraction().inputText(prompt, title, defaultText);
}

void RealTimeController::errorBox(const QString& text) {
    // Quiet mode sends errors to the report instead of a dialog.
    if (m_window.quietMode())
        m_window.quietReport(text);
    else
        userInteraction().message(text, QStringLiteral("Error"));
}

} // namespace trekora
