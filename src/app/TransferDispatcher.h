#pragma once

#include "app/TransferState.h"
#include "gps/TransferRows.h"
#include "table/RecordKind.h"

#include <QString>
#include <functional>

namespace trekora {

class frmMain;
class GarminLink;
class GpsTable;
class ReceiverConnection;
class UploadSequencer;
namespace gps {
enum class WaypointKind;
}

// Downloads and the handler of what the receiver sends, as the link's typed
// events: records become table rows, acknowledgements drive uploads,
// product, capability, date and position records go to the connection.
// Everything is ignored while the unit is in NMEA mode.
class TransferDispatcher {
public:
    // Listens to the link's events for as long as `window` lives.
    TransferDispatcher(frmMain& window, GarminLink& link, TransferState& state,
                       ReceiverConnection& connection, UploadSequencer& uploader);

    void mnuWDownload_Click();
    void mnuTDownload_Click();
    void mnuRDownload_Click();

    // Where PVT records go (real-time intake).
    void setPvtHandler(std::function<void()> handler) { m_pvt = std::move(handler); }
    gps::SymbolTranslation& symbols() { return m_symbols; }

private:
    void listen();
    bool ignoring() const;
    void download(RecordKind kind);
    void downloadFromDrive(RecordKind kind);
    void onRecordCount(quint16 count);
    void onWaypoint(const WaypointRecord& waypoint, gps::WaypointKind kind);
    void onTrackHeader();
    void onTrackPoint(const TrackRecord& point);
    void onRouteHeader(const RouteRecord& header);
    void onRouteLink();
    void onTally();
    void endOfDownload();
    void projectDownload(GpsTable& table);
    gps::RowContext rowContext() const;
    void addRow(const QStringList& values);
    void showProgress(const QString& what);

    frmMain& m_window;
    GarminLink& m_link;
    TransferState& m_state;
    ReceiverConnection& m_connection;
    UploadSequencer& m_uploader;
    gps::SymbolTranslation m_symbols;
    std::function<void()> m_pvt;
    ProgressPace m_pace;
    int m_dropped = 0; // records a full table could not take
};

} // namespace trekora
