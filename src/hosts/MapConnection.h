#pragma once

#include "hosts/CArcMap.h"

#include <QString>
#include <memory>

namespace trekora::hosts {

// Keeps the map bridge in step with the map host that is present: the main
// window's periodic host check hands it the host found now (QGIS with the
// program's plugin, the program's own Map window while it is open, or none).
// The bridge exists only while a host is present; the menus and the title
// name that host.
class MapConnection {
public:
    // `limitsFile`: the gpslimits file of the data directory.
    MapConnection(BridgeHost& app, QString limitsFile);
    ~MapConnection();

    // The host check: creates the bridge when a host appears, drops it when
    // none is left, and re-binds it when the host changed or lost its
    // document. Returns true when presence or the host changed (the menus
    // and the title need to follow).
    bool check(MapHost* present);

    // The bridge, or nullptr while no host is present.
    CArcMap* bridge() const { return m_bridge.get(); }
    bool present() const { return m_bridge != nullptr; }
    // "Map" or "QGIS"; empty while none is present.
    QString hostName() const;
    // The piece the main window's title gets: "/ Map ", or empty.
    QString titlePiece() const;

private:
    BridgeHost& m_app;
    QString m_limitsFile;
    std::unique_ptr<CArcMap> m_bridge;
    QString m_hostName;
};

} // namespace trekora::hosts
