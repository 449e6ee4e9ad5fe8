#pragma once

#include "hosts/BridgeHost.h"

#include <QCoreApplication>

// The application side of the bridges for a benchmark: no window, no
// questions (every message is answered OK), no receiver. A benchmark gives
// it its table's IoContext and overrides what its run depends on.
namespace trekora::bench {

class QuietBridgeHost : public hosts::BridgeHost {
public:
    void setMessage(const QString&) override {}
    Answer tell(const QString&, const QString&, Buttons, Icon) override { return Answer::Ok; }
    void setBusy(bool) override {}
    void tableChanged() override {}
    bool commandEnabled(hosts::HostCommand) override { return false; }
    void runCommand(hosts::HostCommand) override {}
    bool quietDownload(const QString&, const QString&, const QString&, const QString&) override {
        return false;
    }
    bool quietUpload(const QString&, const QString&, const QString&) override { return false; }
    void setMinimizeMode() override {}
    QString productDescription() override { return {}; }
    hosts::PositionCaptions currentPosition() override { return {}; }
    void setStaysOnTop(bool) override {}
    void setMainWindowVisible(bool) override {}
    std::optional<int> chooseLayer(const QStringList&) override { return std::nullopt; }
    hosts::WaitEnd waitFor(const std::function<bool()>&, int, const QString&) override {
        return hosts::WaitEnd::TimedOut;
    }
    void letEventsRun() override { QCoreApplication::processEvents(); }
};

} // namespace trekora::bench
