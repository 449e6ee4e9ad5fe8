#pragma once

#include "hosts/BridgeHost.h"
#include "hosts/LandviewBridge.h"
#include "hosts/LandviewWords.h"

#include <QString>

namespace trekora::hosts {

// The layer chosen in the last layer dialog: its file and its list index.
struct LayerChoice {
    QString path;
    QString index;
};

// Runs the commands Landview pokes into the program's command item and
// answers them. Failures are answered with "RESPONSE,False" where the
// command has a result; a run-time error shows the dispatcher's error box and
// sends no reply.
class LandviewDispatcher {
public:
    LandviewDispatcher(LandviewBridge& landview, BridgeHost& host);

    void FromDDE_Change(const QString& text);

    void LV_SendCurrentPosition();
    void LV_SaveTempShapefile(const QString& shapeWord, const QString& ignored);
    void LV_LoadTempFile();

    const LayerChoice& layerChoice() const { return m_layer; }

private:
    bool run(const LandviewMessage& message, int& step);
    void chooseLayer(int& step);
    void saveLayerOpen(int& step);
    void appendLayer();
    void loadLayerOpen(int& step);
    void downloadToLayer(HostCommand download);

    LandviewBridge& m_landview;
    BridgeHost& m_host;
    LayerChoice m_layer;
};

} // namespace trekora::hosts
