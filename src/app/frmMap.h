#pragma once

#include "app/map/MapCanvas.h"
#include "app/map/MapModel.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QListWidget;

namespace trekora {

// The "Map" window: the program's own map. A layer list with the selected
// layer beside a canvas that pans, zooms, turns, selects and identifies; the
// cursor position in map units and latitude/longitude on the status line.
// The view is kept in the settings between sessions.
class frmMap : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMap(QWidget* parent = nullptr);
    ~frmMap() override;

    map::MapModel& model() { return m_model; }
    map::MapCanvas& canvas() { return *m_canvas; }

    // Adds a shapefile or GeoPackage layer (asking for the feature class of
    // a GeoPackage with several); reports failures. True when added.
    bool addLayerFile(const QString& path);
    // Opens the file a feature's hot-link names; the default shows pictures
    // in a viewer and hands other files to the desktop.
    std::function<void(const QString&)> openHotlink;
    // Identify at a map point: the hot-link file of the feature there, if any.
    void identifyAt(QPointF mapPoint);
    // The status line's text for a cursor position.
    QString positionText(QPointF mapPoint) const;

    // The view to and from the settings ("map" section).
    void saveView() const;
    bool restoreView();

    QListWidget* lstLayers = nullptr;
    QLabel* lblPosition = nullptr;
    QDoubleSpinBox* spnRotation = nullptr;
    QAction* mnuAddLayer = nullptr;
    QAction* mnuFullExtent = nullptr;
    QAction* mnuPan = nullptr;
    QAction* mnuZoomIn = nullptr;
    QAction* mnuZoomOut = nullptr;
    QAction* mnuSelect = nullptr;
    QAction* mnuIdentify = nullptr;
    QAction* mnuRemoveLayer = nullptr;

signals:
    // The window was closed (hidden); its host is no longer present.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildTools();
    void fillLayerList();
    void onModelChange(map::MapChange change);
    void showCursor(std::optional<QPointF> mapPoint);
    void mnuAddLayer_Click();
    void mnuRemoveLayer_Click();

    map::MapModel m_model;
    map::MapCanvas* m_canvas = nullptr;
    bool m_viewPlaced = false;
};

} // namespace trekora
