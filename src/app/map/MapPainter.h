#pragma once

#include "app/map/MapModel.h"

#include <QImage>
#include <QRect>
#include <vector>

class QPainter;

// Draws a map model. The layers' vertices are kept flat in map units and
// drawn into a picture of the whole view that is reused until the layers,
// the selection or the view change; graphics are drawn over it for every
// paint, only within the area asked for, so a moving live marker costs the
// graphics alone.
namespace trekora::map {

class MapPainter {
public:
    explicit MapPainter(const MapModel& model) : m_model(model) {}

    // The layers' geometry changed: rebuild the vertex caches.
    void layersChanged();
    // The view or the selection changed: the layer picture is stale.
    void viewChanged() { m_pictureValid = false; }

    // Paints `region` (screen pixels of the view) into `painter`, whose device
    // has the view's size.
    void paint(QPainter& painter, const QRect& region);
    // The screen rectangle a graphic covers, its symbol included.
    QRect screenBounds(const GraphicElement& element) const;

    // The scale bar's text and length in pixels for the current view ("" when
    // the map's units are unknown).
    struct ScaleBar {
        QString text;
        int pixels = 0;
    };
    ScaleBar scaleBar() const;

    static QColor layerColour(int index);
    // Marker size in points to pixels.
    static double pixels(double points) { return points * 96.0 / 72.0; }

private:
    struct LayerCache {
        LayerGeometry geometry = LayerGeometry::Point;
        std::vector<QPointF> vertices; // every part's vertices in turn
        std::vector<int> partStarts;   // index of each part's first vertex, then the end
        std::vector<QRectF> partBounds;
    };
    void renderPicture();
    void drawLayer(QPainter& painter, std::size_t index, QColor colour);
    void drawParts(QPainter& painter, const LayerCache& cache, LayerGeometry geometry,
                   int firstPart, int lastPart);
    void drawGraphic(QPainter& painter, const GraphicElement& e, bool selected) const;
    void drawScaleBar(QPainter& painter) const;

    const MapModel& m_model;
    std::vector<LayerCache> m_caches;
    std::vector<std::vector<int>> m_featureParts; // per layer: first part of each feature
    QImage m_picture;
    bool m_pictureValid = false;
    std::vector<QPointF> m_screen; // scratch for one part's screen points
};

} // namespace trekora::map
