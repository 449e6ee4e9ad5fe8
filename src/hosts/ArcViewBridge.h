#pragma once

#include "hosts/BridgeHost.h"
#include "hosts/PartnerChannel.h"

#include <QString>

namespace trekora::hosts {

// ArcView 3.x: command texts to its scripts, shapefiles through the exchange
// folder. Failures are silent apart from the save routines' own boxes and
// "Error Reading Arcview Data".
class ArcViewBridge {
public:
    // `exchangePath`: the exchange shapefile ArcView writes for the program.
    ArcViewBridge(PartnerChannel& channel, BridgeHost& host, QString exchangePath,
                  QString exchangeFolder);

    bool Arcview_Exists(bool showMessage);
    bool execute(const QString& command, Delivery delivery = Delivery::Confirmed);
    void Arcview_SendData(const QString& fileType);
    void Arcview_GetData(const QString& kind);

    const QString& exchangePath() const { return m_exchangePath; }
    // How long Arcview_GetData waits for ArcView's answer.
    void setAnswerTimeoutMs(int ms) { m_answerTimeoutMs = ms; }
    static constexpr int kAnswerTimeoutMs = 5 * 60 * 1000;

private:
    void loadExchangeShapefile();

    PartnerChannel& m_channel;
    BridgeHost& m_host;
    QString m_exchangePath;
    QString m_exchangeFolder;
    int m_answerTimeoutMs = kAnswerTimeoutMs;
};

} // namespace trekora::hosts
