/*
 * Adapts the main window, frmMain, to the hosts::BridgeHost interface that the desktop bridges
 * call: messages, busy state, table refreshes, menu commands, quiet-mode transfers, window
 * placement, layer choice and waits. Most methods forward to the window or to its session,
 * connection or quiet driver. Methods that need a visible window do nothing, or return nullopt,
 * when the window is not interactive. Downloads and waits keep events running through
 * waitLettingEventsRun, so receiver traffic and the interface are still served while a bridge call
 * blocks. Hooks set through the header replace the layer dialog and the user's Cancel.
 */
#include "app/AppBridgeHost.h"

#include "app/EventWait.h"
#include "app/QuietDriver.h"
#include "app/ReceiverConnection.h"
#include "app/frmLandviewLayerSelection.h"
#include "app/frmMain.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

namespace trekora {

namespace {

// A download Landview asked for ends, at the latest, when quiet mode would
// give it up.
constexpr int kTransferWaitMs = QuietDriver::kTransferWaitMs;

} // namespace

IoContext& AppBridgeHost::io() {
    return m_window.io();
}

void AppBridgeHost::setMessage(const QString& text) {
    m_window.Set_Msg(text);
}

Answer AppBridgeHost::tell(const QString& text, const QString& title, Buttons buttons, Icon icon) {
    return userInteraction().message(text, title, buttons, icon);
}

void AppBridgeHost::setBusy(bool busy) {
    if (busy)
        m_window.setBusy(true);
    else
        m_window.resetBusy();
}

void AppBridgeHost::tableChanged() {
    m_window.refreshTable();
}

// Download and real-time commands follow the enabled state of the window control with that object
// name, and the other three are always available. The return after the switch covers values
// outside the enumeration.
bool AppBridgeHost::commandEnabled(hosts::HostCommand command) {
    switch (command) {
    case hosts::HostCommand::WaypointDownload:
        return m_window.isControlEnabled(QStringLiteral("mnuWptDownload"));
    case hosts::HostCommand::TrackDownload:
        return m_window.isControlEnabled(QStringLiteral("mnuTrkDownload"));
    case hosts::HostCommand::StartRealTime:
        return m_window.isControlEnabled(QStringLiteral("mnuStartRT"));
    case hosts::HostCommand::StopRealTime:
        return m_window.isControlEnabled(QStringLiteral("mnuStopRT"));
    case hosts::HostCommand::EmptyTable:
    case hosts::HostCommand::LoadFromFile:
    case hosts::HostCommand::Exit:
        return true;
    }
    return false;
}

// Ends at whichever comes first: the session reports the transfer finished, the connection drops,
// or kTransferWaitMs passes.
void AppBridgeHost::waitForTransfer() {
    ReceiverSession& session = m_window.session();
    waitLettingEventsRun(
        [&session] {
            return session.transferFinished() ||
                   session.connection() == ReceiverSession::Connection::NotConnected;
        },
        kTransferWaitMs);
}

void AppBridgeHost::runCommand(hosts::HostCommand command) {
    switch (command) {
    case hosts::HostCommand::EmptyTable:
        m_window.mnuClearTable_Click();
        return;
    case hosts::HostCommand::LoadFromFile:
        m_window.mnuFileL_Click();
        return;
    // The menu handlers only start a download. Waiting here makes the command return once the data
    // has arrived or the wait has ended.
    case hosts::HostCommand::WaypointDownload:
        m_window.mnuWDownload_Click();
        waitForTransfer();
        return;
    case hosts::HostCommand::TrackDownload:
        m_window.mnuTDownload_Click();
        waitForTransfer();
        return;
    case hosts::HostCommand::StartRealTime:
        if (commandEnabled(command))
            m_window.menus().mnuStartRT->trigger();
        return;
    case hosts::HostCommand::StopRealTime:
        if (commandEnabled(command))
            m_window.menus().mnuStopRT->trigger();
        return;
    // singleShot with delay 0 and the window as context runs the lambda after the command has
    // returned, and drops it if the window is destroyed first. The application is only exited here
    // when the window is interactive.
    case hosts::HostCommand::Exit: {
        // After the command has returned, through the window's own exit.
        frmMain* window = &m_window;
        QTimer::singleShot(0, window, [window] {
            window->close();
            if (window->interactive())
                QCoreApplication::exit(0);
        });
        return;
    }
    }
}

bool AppBridgeHost::quietDownload(const QString& recordType, const QString& shapeType,
                                  const QString& fileName, const QString& projectionCode) {
    return m_window.quietDriver().Quiet_Get_DataFromGPS(recordType, shapeType, fileName,
                                                        projectionCode);
}

bool AppBridgeHost::quietUpload(const QString& recordType, const QString& fileName,
                                const QString& projectionCode) {
    return m_window.quietDriver().Quiet_Get_DataToGPS(recordType, fileName, projectionCode);
}

void AppBridgeHost::setMinimizeMode() {
    if (m_window.interactive())
        m_window.showMinimized();
}

QString AppBridgeHost::productDescription() {
    return m_window.garmin().ProductRecord().description1;
}

hosts::PositionCaptions AppBridgeHost::currentPosition() {
    // Outside NMEA mode the labels are refreshed from the receiver first. The captions are then
    // returned as shown, and the last field is true when the units are not metres.
    if (m_window.session().connected() && !m_window.connection().nmeaMode())
        m_window.connection().ReturnInfo();
    const MainControls& c = m_window.controls();
    return {c.lbllon->text(), c.lbllat->text(), c.lblepe->text(), !m_window.unitsMeters()};
}

void AppBridgeHost::setStaysOnTop(bool onTop) {
    // Only a window on the screen has a place among the others.
    if (!m_window.interactive() || !m_window.isVisible() ||
        m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // In Qt, changing a window flag on a shown widget hides it, so show() is called again. The
    // early return above avoids that hide and show when the flag is already as asked.
    m_window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    m_window.show();
}

void AppBridgeHost::setMainWindowVisible(bool visible) {
    if (m_window.interactive())
        m_window.setVisible(visible);
}

std::optional<int> AppBridgeHost::chooseLayer(const QStringList& names) {
    // A test chooser takes precedence over the dialog. Without a screen and without a chooser, no
    // layer is chosen.
    if (m_chooser)
        return m_chooser(names);
    if (!m_window.interactive())
        return std::nullopt;
    return frmLandviewLayerSelection::choose(names, &m_window);
}

hosts::WaitEnd AppBridgeHost::waitFor(const std::function<bool()>& done, int timeoutMs,
                                      const QString& waitingFor) {
    std::unique_ptr<QProgressDialog> progress;
    if (m_window.interactive()) {
        // The range 0 to 0 makes the dialog a busy indicator with no percentage. The minimum
        // duration means it appears only if the wait lasts 500 ms.
        progress = std::make_unique<QProgressDialog>(waitingFor, QStringLiteral("Cancel"), 0, 0,
                                                     &m_window);
        progress->setWindowTitle(m_window.windowTitle());
        progress->setMinimumDuration(500);
    }
    bool cancelled = false;
    const bool finished = waitLettingEventsRun(
        [&] {
            cancelled = (progress && progress->wasCanceled()) || (m_cancelled && m_cancelled());
            return done() || cancelled;
        },
        timeoutMs);
    // done() is asked once more, so work that finished just as the user cancelled still counts as
    // Done. Cancelled needs both an early end to the wait and a cancel request; every other case
    // is TimedOut.
    if (done())
        return hosts::WaitEnd::Done;
    return finished && cancelled ? hosts::WaitEnd::Cancelled : hosts::WaitEnd::TimedOut;
}

void AppBridgeHost::letEventsRun() {
    QCoreApplication::processEvents();
}

} // namespace trekora
