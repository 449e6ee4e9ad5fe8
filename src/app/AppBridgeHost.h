/*
 * Declares AppBridgeHost, which puts the main window behind the hosts::BridgeHost interface, with
 * each override implemented against frmMain. Two std::function hooks let tests replace the layer
 * dialog and the user's Cancel during a wait. When the hooks are unset, the window's own dialogs
 * are used.
 */
#pragma once

#include "hosts/BridgeHost.h"

#include <functional>

namespace trekora {

class frmMain;

// The main window as the desktop bridges see it.
class AppBridgeHost : public hosts::BridgeHost {
public:
    explicit AppBridgeHost(frmMain& window) : m_window(window) {}

    IoContext& io() override;
    void setMessage(const QString& text) override;
    Answer tell(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    void setBusy(bool busy) override;
    void tableChanged() override;
    bool commandEnabled(hosts::HostCommand command) override;
    void runCommand(hosts::HostCommand command) override;
    bool quietDownload(const QString& recordType, const QString& shapeType, const QString& fileName,
                       const QString& projectionCode) override;
    bool quietUpload(const QString& recordType, const QString& fileName,
                     const QString& projectionCode) override;
    void setMinimizeMode() override;
    QString productDescription() override;
    hosts::PositionCaptions currentPosition() override;
    void setStaysOnTop(bool onTop) override;
    void setMainWindowVisible(bool visible) override;
    std::optional<int> chooseLayer(const QStringList& names) override;
    hosts::WaitEnd waitFor(const std::function<bool()>& done, int timeoutMs,
                           const QString& waitingFor) override;
    void letEventsRun() override;

    // Replaces the layer dialog (tests).
    using LayerChooser = std::function<std::optional<int>(const QStringList&)>;
    void setLayerChooser(LayerChooser chooser) { m_chooser = std::move(chooser); }
    // Replaces the user's Cancel of a wait (tests): asked while waiting.
    void setWaitCancel(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

private:
    void waitForTransfer();

    // Held by reference and not owned, so the window must outlive this host.
    frmMain& m_window;
    // Empty unless set, in which case chooseLayer falls back to the dialog.
    LayerChooser m_chooser;
    // Polled during waitFor alongside the progress dialog's Cancel.
    std::function<bool()> m_cancelled;
};

} // namespace trekora
