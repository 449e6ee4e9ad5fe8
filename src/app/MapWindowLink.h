#pragma once

#include "tools/CepPlot.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace trekora {

class frmMap;
class MapWindowHost;
namespace hosts {
class BridgeHost;
class CArcMap;
class MapHost;
} // namespace hosts

// The Map window as the program's map host: opened by File → Map Window
// (and by commands that need a map), present while it is open. While it is
// present the map bridge is bound to it; closing the window drops both.
class MapWindowLink : public QObject {
    Q_OBJECT
public:
    MapWindowLink(QWidget* owner, hosts::BridgeHost& app);
    ~MapWindowLink() override;

    // Shows the window (creating it the first time) unless `visible` is
    // false, which only makes it present.
    void open(bool visible = true);
    bool present() const;
    frmMap* window() const;
    // Null while the window is not present.
    hosts::MapHost* host() const;
    hosts::CArcMap* bridge() const;

    void plotCep(const tools::PlotCollection& plot);

signals:
    // The window opened or closed: menus and title follow.
    void presenceChanged();

private:
    void closed();

    QWidget* m_owner;
    hosts::BridgeHost& m_app;
    QPointer<frmMap> m_window;
    std::unique_ptr<MapWindowHost> m_host;
    std::unique_ptr<hosts::CArcMap> m_bridge;
    bool m_present = false;
};

} // namespace trekora
