#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

namespace trekora {

class frmMap;
class MapWindowHost;
namespace hosts {
class MapHost;
}

// The Map window as a map host: opened by File → Map Window (and by
// commands that need a map), present while it is open.
class MapWindowLink : public QObject {
    Q_OBJECT
public:
    MapWindowLink();
    ~MapWindowLink() override;

    // Shows the window (creating it the first time) unless `visible` is
    // false, which only makes it present.
    void open(bool visible = true);
    bool present() const;
    frmMap* window() const;
    // The host, or null while the window is not present.
    hosts::MapHost* host() const;

signals:
    // The window opened or closed.
    void presenceChanged();

private:
    void closed();

    QPointer<frmMap> m_window;
    std::unique_ptr<MapWindowHost> m_host;
    bool m_present = false;
};

} // namespace trekora
