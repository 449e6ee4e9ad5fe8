#pragma once

#include "hosts/BridgeHost.h"
#include "hosts/PartnerChannel.h"

#include <QString>
#include <QtGlobal>

namespace trekora {
class GpsTable;
}

namespace trekora::hosts {

// Landview: short numbered text messages poked into its item, bulk data in
// files of the exchange folder. This half sends; LandviewDispatcher takes
// Landview's commands.
class LandviewBridge {
public:
    LandviewBridge(PartnerChannel& channel, BridgeHost& host, QString exchangeFolder);

    // The message number: 0 at start, one more for every LV_Connect.
    qint32 messageNumber() const { return m_messageNumber; }
    QString n() const { return QString::number(m_messageNumber); }

    bool LV_Exists(bool showMessage);
    // One more message number; false when Landview is not there to take it.
    bool LV_Connect();
    // Pokes `text` as it stands. False when Landview did not take it.
    bool poke(const QString& text, Delivery delivery = Delivery::Confirmed);
    // LV_Connect, then code + n + suffix; lets events run afterwards unless
    // told not to. False when Landview could not be reached.
    bool request(const QString& code, const QString& suffix = {}, bool letEventsRun = true);

    // The exchange folder, ending in a separator (empty when there is none).
    const QString& LV_TheTempFolder() const { return m_folder; }
    QString tempFile() const { return m_folder + QStringLiteral("GarminTempFile.txt"); }
    QString layerFile() const { return m_folder + QStringLiteral("GarminTempLayerFile.txt"); }

    // --- menu commands ---------------------------------------------------------
    void loadCurrentLocation();         // "SCL"
    void loadUserList();                // "SUL"
    void loadMeasureTool();             // "SMS"
    void loadLayer();                   // "LLL"
    void saveCurrentLocation();         // "TCL" with the one selected row
    void saveUserList();                // GarminTempFile.txt, then "DUL,DoUserList"
    void saveMeasureTool(bool polygon); // "MEA" + n + ",Line" / ",Polygon"
    void saveLayer();                   // "LLS"

    // --- what other parts of the program send -----------------------------------
    // A live position: "TCL" + n + "," + point text.
    void sendPosition(const QString& pointText);
    void sendStop();                // "RTC"
    void sendResponse(bool result); // "RESPONSE,True" / "RESPONSE,False"
    void sendEnd();                 // "END", at exit

private:
    void emptyTableAndRequest(const QString& code, bool coordinates);
    void cannotReach(bool coordinates);

    PartnerChannel& m_channel;
    BridgeHost& m_host;
    QString m_folder;
    qint32 m_messageNumber = 0;
};

// The column whose header is exactly `name` among columns 1 … 9 (-1 when none).
int landviewColumn(const GpsTable& table, const QString& name);

} // namespace trekora::hosts
