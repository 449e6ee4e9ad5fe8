#pragma once

#include "core/UserInteraction.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace trekora {
struct IoContext;
}

namespace trekora::hosts {

// Main-window commands the bridges run.
enum class HostCommand {
    EmptyTable,
    LoadFromFile,     // Load From → File...
    WaypointDownload, // returns when the transfer has ended
    TrackDownload,
    StartRealTime,
    StopRealTime,
    Exit, // the normal exit, after the current event
};

// The live position as the main window shows it.
struct PositionCaptions {
    QString longitude;
    QString latitude;
    QString epe;
    bool feet = false; // the Units menu has Feet ticked
};

// How a bounded wait ended.
enum class WaitEnd { Done, TimedOut, Cancelled };

// What the bridges need of the application: the table, the status line and
// boxes, the main window and its commands. Errors style: the bridges report
// to the user only through tell(); a partner that is not there is an answer,
// not an error.
class BridgeHost {
public:
    virtual ~BridgeHost() = default;

    virtual IoContext& io() = 0;
    virtual void setMessage(const QString& text) = 0;
    virtual Answer tell(const QString& text, const QString& title, Buttons buttons = Buttons::Ok,
                        Icon icon = Icon::None) = 0;
    virtual void setBusy(bool busy) = 0;
    // The table changed behind the view's back.
    virtual void tableChanged() = 0;

    virtual bool commandEnabled(HostCommand command) = 0;
    virtual void runCommand(HostCommand command) = 0;
    // The quiet-mode transfers; true when they succeeded.
    virtual bool quietDownload(const QString& recordType, const QString& shapeType,
                               const QString& fileName, const QString& projectionCode) = 0;
    virtual bool quietUpload(const QString& recordType, const QString& fileName,
                             const QString& projectionCode) = 0;
    virtual void setMinimizeMode() = 0;

    // Description 1 of the receiver's product record.
    virtual QString productDescription() = 0;
    // The position labels, refreshed from the receiver unless it is in NMEA mode.
    virtual PositionCaptions currentPosition() = 0;

    virtual void setStaysOnTop(bool onTop) = 0;
    virtual void setMainWindowVisible(bool visible) = 0;
    // The Landview layer selection dialog over `names`: the chosen index, or
    // std::nullopt after Cancel.
    virtual std::optional<int> chooseLayer(const QStringList& names) = 0;

    // Lets events run until `done` holds, at most `timeoutMs`; the user may
    // cancel the wait (the text says what is waited for).
    virtual WaitEnd waitFor(const std::function<bool()>& done, int timeoutMs,
                            const QString& waitingFor) = 0;
    virtual void letEventsRun() = 0;
};

} // namespace trekora::hosts
