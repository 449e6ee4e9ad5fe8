"""Trekora's graphics on the QGIS map: the basic graphics are the project's
main annotation layer, a named graphics layer is an annotation layer of that
name. Markers, lines, polygons, rectangles and circles become annotation
items; the element as Trekora gave it is kept beside its item, so that it
comes back as it went in."""

import math
import time

from qgis.core import (
    QgsAnnotationLayer,
    QgsAnnotationLineItem,
    QgsAnnotationMarkerItem,
    QgsAnnotationPolygonItem,
    QgsLineString,
    QgsPoint,
    QgsPolygon,
)

from qgis.PyQt.QtCore import QTimer

from . import codec
from .errors import INVALID_CALL, NOT_FOUND, MapFailure

# Marks the annotation layers the bridge made, with the graphics layer name.
LAYER_PROPERTY = "trekora/graphicsLayer"
# Changed graphics are redrawn together, at most this often: a live position
# arriving many times a second must not start a new canvas render each time
# (a render restarted before it ends costs the main thread milliseconds).
REPAINT_GAP_MS = 40


def _ring(points):
    return QgsLineString([QgsPoint(x, y) for x, y in points])


def _polygon(points):
    polygon = QgsPolygon()
    polygon.setExteriorRing(_ring(points))
    return polygon


def _circle(centre, radius):
    cx, cy = centre
    points = [(cx + radius * math.cos(2 * math.pi * i / codec.CIRCLE_SEGMENTS),
               cy + radius * math.sin(2 * math.pi * i / codec.CIRCLE_SEGMENTS))
              for i in range(codec.CIRCLE_SEGMENTS)]
    return points + [points[0]]


def _points(graphic):
    geometry = graphic.get("geometry") or {}
    parts = codec._parts_of(geometry)
    return [p for part in parts for p in part]


def item_of(graphic):
    """The annotation item that draws a protocol graphic."""
    kind = graphic.get("kind", "Marker")
    symbol = graphic.get("symbol") or {}
    points = _points(graphic)
    if not points:
        raise MapFailure(INVALID_CALL, "The graphic has no geometry")
    if kind == "Marker":
        item = QgsAnnotationMarkerItem(QgsPoint(*points[0]))
        item.setSymbol(codec.marker_symbol(symbol))
    elif kind == "Line":
        item = QgsAnnotationLineItem(_ring(points))
        item.setSymbol(codec.line_symbol(symbol))
    elif kind == "Polygon":
        ring = points if points[0] == points[-1] else points + [points[0]]
        item = QgsAnnotationPolygonItem(_polygon(ring))
        item.setSymbol(codec.fill_symbol(symbol))
    elif kind == "Rectangle":
        (x0, y0), (x1, y1) = points[0], points[-1]
        item = QgsAnnotationPolygonItem(
            _polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)]))
        item.setSymbol(codec.fill_symbol(symbol))
    elif kind == "Circle":
        radius = float(graphic.get("radius") or 0)
        item = QgsAnnotationPolygonItem(_polygon(_circle(points[0], radius)))
        item.setSymbol(codec.fill_symbol(symbol))
    else:
        raise MapFailure(INVALID_CALL, "Unknown graphic kind: %s" % kind)
    return item


class GraphicsStore:
    """The graphics the bridge drew, by the ids it handed out."""

    def __init__(self, project):
        self.project = project
        self.elements = {}  # id -> (layer name, item id, graphic)
        self.next_id = 1
        self.active = ""
        # Ids of basic graphics the user selected, in selection order.
        self.selection = []
        self.dirty = set()  # names of layers to redraw
        self.last_repaint = 0.0
        self.timer = QTimer()
        self.timer.setSingleShot(True)
        self.timer.timeout.connect(self.repaint_now)

    # --- layers ----------------------------------------------------------

    def layer(self, name):
        if name == "":
            return self.project.mainAnnotationLayer()
        for layer in self.project.mapLayers().values():
            if isinstance(layer, QgsAnnotationLayer) and \
                    layer.customProperty(LAYER_PROPERTY) == name:
                return layer
        return None

    def needed_layer(self, name):
        layer = self.layer(name)
        if layer is None:
            raise MapFailure(NOT_FOUND, "Graphics layer not found: " + name)
        return layer

    def has_layer(self, name):
        return self.layer(name) is not None

    def add_layer(self, name):
        if self.has_layer(name):
            return
        layer = QgsAnnotationLayer(
            name, QgsAnnotationLayer.LayerOptions(self.project.transformContext()))
        layer.setCustomProperty(LAYER_PROPERTY, name)
        layer.setCrs(self.project.crs())
        self.project.addMapLayer(layer)

    def set_active(self, name):
        self.needed_layer(name)
        self.active = name

    def delete_layer(self, name):
        layer = self.layer(name) if name else None
        if layer is None:
            raise MapFailure(NOT_FOUND, "Graphics layer not found: " + name)
        self.project.removeMapLayer(layer.id())
        self.elements = {k: v for k, v in self.elements.items() if v[0] != name}
        if self.active == name:
            self.active = ""

    # --- elements --------------------------------------------------------

    def add(self, layer_name, graphic):
        if not isinstance(graphic, dict):
            raise MapFailure(INVALID_CALL, "A graphic is an object")
        layer = self.needed_layer(layer_name)
        filled = codec.with_defaults(graphic)
        item = item_of(filled)
        layer.blockSignals(True)
        item_id = layer.addItem(item)
        layer.blockSignals(False)
        self.changed(layer_name)
        element = self.next_id
        self.next_id += 1
        self.elements[element] = (layer_name, item_id, filled)
        return element

    def where(self, element):
        found = self.elements.get(element)
        layer = self.layer(found[0]) if found else None
        if layer is None or layer.item(found[1]) is None:
            raise MapFailure(NOT_FOUND, "The graphic element does not exist")
        return layer, found

    def graphic(self, element):
        return self.where(element)[1][2]

    def update(self, element, graphic):
        layer, (name, item_id, _) = self.where(element)
        filled = codec.with_defaults(graphic)
        item = item_of(filled)
        layer.blockSignals(True)
        layer.replaceItem(item_id, item)
        layer.blockSignals(False)
        self.elements[element] = (name, item_id, filled)
        self.changed(name)

    def delete(self, element):
        layer, (name, item_id, _) = self.where(element)
        layer.blockSignals(True)
        layer.removeItem(item_id)
        layer.blockSignals(False)
        del self.elements[element]
        self.changed(name)
        if element in self.selection:
            self.selection.remove(element)

    def selected(self):
        out = []
        for element in self.selection:
            found = self.elements.get(element)
            if found and found[0] == "":
                out.append(found[2])
        return out

    # --- redrawing ------------------------------------------------------------

    def changed(self, name):
        self.dirty.add(name)
        self.repaint()

    def repaint(self):
        """Redraws the changed graphics layers soon, in one go."""
        if self.timer.isActive():
            return
        since = (time.monotonic() - self.last_repaint) * 1000
        self.timer.start(int(max(0, REPAINT_GAP_MS - since)))

    def repaint_now(self):
        self.last_repaint = time.monotonic()
        names, self.dirty = self.dirty | {""}, set()
        for name in names:
            layer = self.layer(name)
            if layer is not None:
                layer.triggerRepaint()
