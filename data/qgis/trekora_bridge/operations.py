"""The map host's operations in QGIS: one method per protocol op, taking the
request's arguments by name and returning the JSON result."""

from qgis.core import (
    Qgis,
    QgsAction,
    QgsAnnotationLayer,
    QgsCoordinateReferenceSystem,
    QgsCoordinateTransform,
    QgsProject,
    QgsRectangle,
    QgsVectorLayer,
)

from . import codec, features
from .errors import INVALID_CALL, NOT_FOUND, PROJECTION, WORKSPACE, MapFailure
from .graphics import GraphicsStore

HOTLINK_PROPERTY = "trekora/hotlink"


def _graphic_of_feature(geometry):
    """A selected feature as the graphic Load_Graphics takes."""
    shape = codec.geometry_json(geometry)
    kind = {codec.POINT: "Marker", codec.MULTIPOINT: "Marker", codec.POLYLINE: "Line",
            codec.POLYGON: "Polygon"}.get(shape["type"])
    return {"kind": kind, "geometry": shape, "symbol": {}, "radius": 0} if kind else None


class MapOperations:
    OPS = frozenset("""hasDocument addGraphic addGraphics graphic updateGraphic deleteGraphic
        selectedGraphics hasGraphicsLayer addGraphicsLayer setActiveGraphicsLayer
        deleteGraphicsLayer project generalize length area mapSpatialReference geographicWgs84
        openFeatureClass addField addFields rebuildSpatialIndex insertFeatures selectedLayer
        layers selectionCount features addLayer chooseFeatureClass calculateField extent
        setExtent rotation setRotation refresh refreshGraphics redrawLayer""".split())

    def __init__(self, iface, project=None):
        self.iface = iface
        self.document = project or QgsProject.instance()
        self.graphics = GraphicsStore(self.document)
        self.transforms = {}
        # Asks the user for a feature class: (title, caption, shape type,
        # start path) -> {"path", "name"} or None. Tests put an answer here.
        from .catalogue import choose_feature_class

        self.chooser = lambda *a: choose_feature_class(self.iface.mainWindow(), *a)

    def qgis_version(self):
        return Qgis.QGIS_VERSION

    @property
    def canvas(self):
        return self.iface.mapCanvas()

    def map_crs(self):
        return self.canvas.mapSettings().destinationCrs()

    # --- the document and graphics -----------------------------------------

    def hasDocument(self):  # noqa: N802 (op names are the map host's)
        return self.document is not None

    def addGraphic(self, layer, graphic):  # noqa: N802
        return self.graphics.add(layer, graphic)

    def addGraphics(self, layer, graphics):  # noqa: N802
        return [self.graphics.add(layer, g) for g in graphics]

    def graphic(self, id):  # noqa: A002 (the protocol's name)
        return self.graphics.graphic(id)

    def updateGraphic(self, id, graphic):  # noqa: N802,A002
        self.graphics.update(id, graphic)

    def deleteGraphic(self, id):  # noqa: N802,A002
        self.graphics.delete(id)

    def selectedGraphics(self):  # noqa: N802
        chosen = self.graphics.selected()
        if chosen:
            return chosen
        # QGIS offers no selected annotations: the active layer's selection
        # stands for the user's choice, in the map's coordinates.
        layer = self.iface.activeLayer()
        if not isinstance(layer, QgsVectorLayer):
            return []
        to_map = QgsCoordinateTransform(layer.crs(), self.map_crs(), self.document)
        out = []
        for feature in layer.getSelectedFeatures():
            geometry = feature.geometry()
            if layer.crs().isValid() and self.map_crs().isValid():
                geometry.transform(to_map)
            graphic = _graphic_of_feature(geometry)
            if graphic:
                out.append(graphic)
        return out

    def hasGraphicsLayer(self, name):  # noqa: N802
        return self.graphics.has_layer(name)

    def addGraphicsLayer(self, name):  # noqa: N802
        self.graphics.add_layer(name)

    def setActiveGraphicsLayer(self, name):  # noqa: N802
        self.graphics.set_active(name)

    def deleteGraphicsLayer(self, name):  # noqa: N802
        self.graphics.delete_layer(name)

    # --- geometry and spatial references -------------------------------------

    def _transform(self, source, target):
        key = (repr(sorted(source.items())), repr(sorted(target.items())))
        transform = self.transforms.get(key)
        if transform is None:
            source_crs, target_crs = codec.crs_of(source), codec.crs_of(target)
            if not source_crs.isValid() or not target_crs.isValid():
                raise MapFailure(PROJECTION, "Unknown coordinate system")
            transform = QgsCoordinateTransform(source_crs, target_crs, self.document)
            self.transforms[key] = transform
        return transform

    def project(self, geometry, **systems):
        transform = self._transform(systems["from"], systems["to"])
        out = {"type": geometry.get("type"), "parts": []}
        try:
            for part in codec._parts_of(geometry):
                xs = [p[0] for p in part]
                ys = [p[1] for p in part]
                projected = [transform.transform(x, y) for x, y in zip(xs, ys)]
                out["parts"].append([[p.x(), p.y()] for p in projected])
        except Exception as failure:  # QgsCsException
            raise MapFailure(PROJECTION, "A point cannot be projected: %s" % failure) from None
        return out

    def generalize(self, geometry, maxOffset):  # noqa: N803
        kind = geometry.get("type")
        if kind not in (codec.POLYLINE, codec.POLYGON):
            return geometry
        parts = []
        for part in codec._parts_of(geometry):
            single = codec.geometry_of({"type": kind, "parts": [part]})
            simple = codec.geometry_json(single.simplify(float(maxOffset)))
            parts.extend(simple["parts"] or [[list(p) for p in part]])
        return {"type": kind, "parts": parts}

    def length(self, geometry):
        return codec.geometry_of(geometry).length() if geometry.get("type") in (
            codec.POLYLINE, codec.POLYGON) else 0.0

    def area(self, geometry):
        return codec.geometry_of(geometry).area() if geometry.get("type") == codec.POLYGON \
            else 0.0

    def mapSpatialReference(self):  # noqa: N802
        return codec.reference_json(self.map_crs())

    def geographicWgs84(self):  # noqa: N802
        return codec.reference_json(QgsCoordinateReferenceSystem("EPSG:4326"))

    # --- feature classes and layers -------------------------------------------

    def openFeatureClass(self, ref):  # noqa: N802
        return features.info(ref)

    def addField(self, ref, field):  # noqa: N802
        features.add_fields(ref, [field])

    def addFields(self, ref, fields):  # noqa: N802
        features.add_fields(ref, fields)

    def rebuildSpatialIndex(self, ref, name):  # noqa: N802
        del name  # shapefiles and GeoPackages name their index themselves
        features.rebuild_index(ref)

    def insertFeatures(self, ref, features):  # noqa: N802
        from . import features as store

        count = store.insert(ref, features)
        self._reload(store.source_of(ref))
        return count

    def _vector_layers(self):
        root = self.document.layerTreeRoot()
        return [node.layer() for node in root.findLayers()
                if node.layer() is not None and not isinstance(node.layer(), QgsAnnotationLayer)]

    def _layer_json(self, layer):
        ref = features.ref_of(layer)
        return {"name": layer.name(), "isFeatureLayer": ref is not None,
                "featureClass": ref or {"workspace": "ShapefileFolder", "path": "", "name": ""},
                "hotlinkField": layer.customProperty(HOTLINK_PROPERTY, "") or ""}

    def _named_layer(self, info):
        name = info.get("name") if isinstance(info, dict) else None
        layers = [layer for layer in self._vector_layers() if isinstance(layer, QgsVectorLayer)]
        for match in (lambda n: n == name, lambda n: n.lower() == str(name).lower()):
            for layer in layers:
                if match(layer.name()):
                    return layer
        raise MapFailure(NOT_FOUND, "Layer not found: %s" % name)

    def selectedLayer(self):  # noqa: N802
        layer = self.iface.activeLayer()
        if layer is None or isinstance(layer, QgsAnnotationLayer):
            return None
        return self._layer_json(layer)

    def layers(self):
        return [self._layer_json(layer) for layer in self._vector_layers()]

    def selectionCount(self, layer):  # noqa: N802
        return self._named_layer(layer).selectedFeatureCount()

    def features(self, layer, selectedOnly):  # noqa: N803
        from . import features as store

        return store.features_of(self._named_layer(layer), bool(selectedOnly))

    def addLayer(self, layer):  # noqa: N802
        name = layer.get("name") or ""
        added = QgsVectorLayer(features.source_of(layer.get("featureClass")), name, "ogr")
        if not added.isValid():
            raise MapFailure(WORKSPACE, "Cannot open feature class %s" % name)
        hotlink = layer.get("hotlinkField") or ""
        index = added.fields().lookupField(hotlink) if hotlink else -1
        if index >= 0:
            hotlink = added.fields().at(index).name()  # its own spelling
            added.setCustomProperty(HOTLINK_PROPERTY, hotlink)
            action = QgsAction(QgsAction.OpenUrl, "Open hot-link", '[%% "%s" %%]' % hotlink,
                               "", False, "", {"Feature", "Canvas"})
            added.actions().addAction(action)
            added.actions().setDefaultAction("Canvas", action.id())
        if not self.document.crs().isValid() and added.crs().isValid():
            self.document.setCrs(added.crs())
        self.document.addMapLayer(added)

    def chooseFeatureClass(self, title, buttonCaption, shapeType, startPath):  # noqa: N802,N803
        return self.chooser(title, buttonCaption, shapeType, startPath)

    def calculateField(self, ref, calculation):  # noqa: N802
        features.calculate(ref, calculation, self.map_crs(), self.document)

    def _reload(self, source):
        for layer in self._vector_layers():
            if isinstance(layer, QgsVectorLayer) and layer.source() == source:
                layer.dataProvider().reloadData()
                layer.triggerRepaint()

    # --- the view ----------------------------------------------------------------

    def extent(self):
        e = self.canvas.extent()
        return [e.xMinimum(), e.yMinimum(), e.xMaximum(), e.yMaximum()]

    def setExtent(self, extent):  # noqa: N802
        x0, y0, x1, y1 = codec.envelope_of(extent)
        if not (x1 >= x0 and y1 >= y0):
            raise MapFailure(INVALID_CALL, "The extent is empty")
        self.canvas.setExtent(QgsRectangle(x0, y0, x1, y1))

    def rotation(self):
        # QGIS turns clockwise, the map host counter-clockwise.
        return (-self.canvas.rotation()) % 360.0

    def setRotation(self, degrees):  # noqa: N802
        self.canvas.setRotation((-float(degrees)) % 360.0)

    def refresh(self):
        for layer in self._vector_layers():
            if isinstance(layer, QgsVectorLayer):
                layer.dataProvider().reloadData()
        self.canvas.refreshAllLayers()

    def refreshGraphics(self, area=None):  # noqa: N802
        del area  # annotation layers redraw as a whole, in the background
        self.graphics.repaint()

    def redrawLayer(self, name):  # noqa: N802
        layer = self._named_layer({"name": name})
        layer.dataProvider().reloadData()
        layer.reload()
        layer.triggerRepaint()
