"""QGIS without its window, for the tests and the benchmark: PyQGIS on the
offscreen platform with a project, a map canvas and a small stand-in for
QGIS's `iface`, running the Trekora bridge plugin's server on the socket
named on the command line. Prints "READY" once it listens, and serves until
it is ended.

    /usr/bin/python3 qgis_host_driver.py PLUGIN_PARENT_DIR SOCKET_NAME [EPSG:CODE]

Besides the plugin's operations it answers test-only requests that set the
scene (testActiveLayer, testSelectFeatures, testSelectGraphics,
testChooseAnswer, testCrs, testCopyToGeoPackage, testProtocol), misbehave
(testSleep, testExit, testAnswerNext), time QGIS's own share of the work (testTimeLive,
testLoadAndDraw, testRemoveLayer) and report what QGIS now shows (inspect,
testWaitDrawn)."""

import json
import os
import sys
import time

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

from qgis.core import (  # noqa: E402
    QgsAnnotationLayer,
    QgsAnnotationMarkerItem,
    QgsApplication,
    QgsCoordinateReferenceSystem,
    QgsGeometry,
    QgsProject,
    QgsVectorFileWriter,
    QgsVectorLayer,
)
from qgis.gui import QgsMapCanvas  # noqa: E402
from qgis.PyQt.QtCore import QEventLoop, QTimer  # noqa: E402


class Iface:
    """What the plugin asks of QGIS's interface."""

    def __init__(self, canvas):
        self.canvas = canvas
        self.active = None

    def mapCanvas(self):  # noqa: N802 (QGIS's names)
        return self.canvas

    def activeLayer(self):  # noqa: N802
        return self.active

    def setActiveLayer(self, layer):  # noqa: N802
        self.active = layer

    def mainWindow(self):  # noqa: N802
        return self.canvas


def item_json(item):
    shape = item.geometry()
    geometry = QgsGeometry(shape.clone()) if hasattr(shape, "clone") else \
        QgsGeometry.fromPointXY(shape)
    out = {"type": item.type(), "wkt": geometry.asWkt(6)}
    if isinstance(item, QgsAnnotationMarkerItem):
        out["angle"] = item.symbol().angle()
        out["size"] = item.symbol().size()
        out["colour"] = item.symbol().color().name()
    return out


class RawAnswer(dict):
    """An answer sent as the bytes it holds."""

    def __init__(self, data):
        super().__init__()
        self.data = data


class Scene:
    def __init__(self, project, canvas, iface, operations, server):
        self.project, self.canvas, self.iface, self.operations = project, canvas, iface, operations
        self.server = server

    def inspect(self):
        layers, annotations = [], {}
        for layer in self.project.mapLayers().values():
            entry = {"name": layer.name(), "crs": layer.crs().authid()}
            if isinstance(layer, QgsVectorLayer):
                entry.update({
                    "featureCount": layer.featureCount(),
                    "fields": [f.name() for f in layer.fields()],
                    "source": layer.source(),
                    "actions": [a.command() for a in layer.actions().actions()],
                    "features": [[str(v) for v in f.attributes()] + [f.geometry().asWkt(3)]
                                 for f in layer.getFeatures()] if layer.featureCount() < 50
                    else [],
                })
            if isinstance(layer, QgsAnnotationLayer):
                annotations[layer.name()] = [item_json(i) for i in layer.items().values()]
            else:
                layers.append(entry)
        main = self.project.mainAnnotationLayer()
        annotations[""] = [item_json(i) for i in main.items().values()]
        e = self.canvas.extent()
        return {"layers": layers, "annotations": annotations,
                "canvas": {"extent": [e.xMinimum(), e.yMinimum(), e.xMaximum(), e.yMaximum()],
                           "rotation": self.canvas.rotation(),
                           "crs": self.canvas.mapSettings().destinationCrs().authid()}}

    def layer(self, name):
        for layer in self.project.mapLayers().values():
            if layer.name() == name:
                return layer
        raise ValueError("no layer " + name)

    def testActiveLayer(self, name):  # noqa: N802
        self.iface.setActiveLayer(self.layer(name) if name else None)

    def testSelectFeatures(self, name, ids):  # noqa: N802
        layer = self.layer(name)
        fids = [f.id() for f in layer.getFeatures()]
        layer.selectByIds([fids[i] for i in ids])

    def testSelectGraphics(self, ids):  # noqa: N802
        self.operations.graphics.selection = list(ids)

    def testChooseAnswer(self, answer):  # noqa: N802
        self.operations.chooser = lambda *a: answer

    def testCrs(self, crs):  # noqa: N802
        system = QgsCoordinateReferenceSystem(crs)
        self.project.setCrs(system)
        self.canvas.setDestinationCrs(system)

    def testCopyToGeoPackage(self, source, path, name):  # noqa: N802
        layer = QgsVectorLayer(source, name, "ogr")
        options = QgsVectorFileWriter.SaveVectorOptions()
        options.driverName = "GPKG"
        options.layerName = name
        error = QgsVectorFileWriter.writeAsVectorFormatV3(
            layer, path, self.project.transformContext(), options)
        if error[0] != QgsVectorFileWriter.NoError:
            raise ValueError(error[1])

    def testSleep(self, seconds):  # noqa: N802
        time.sleep(seconds)

    def testExit(self):  # noqa: N802
        os._exit(3)

    def testProtocol(self, version):  # noqa: N802
        from trekora_bridge import server

        server.PROTOCOL_VERSION = version

    def testTimeLive(self, count):  # noqa: N802
        """The live arrow's work inside QGIS alone, without the socket: move
        and turn one marker, repaint its layer. Milliseconds per position."""
        self.operations.addGraphicsLayer("TREKORA_BENCH")
        graphic = {"kind": "Marker", "geometry": {"type": 1, "parts": [[[500000, 4982950]]]},
                   "symbol": {"marker": "Arrow", "colour": [255, 0, 0]}}
        element = self.operations.addGraphic("TREKORA_BENCH", graphic)
        times = []
        for i in range(count):
            start = time.perf_counter()
            graphic["geometry"]["parts"][0][0][0] = 500000 + i
            graphic["symbol"]["angle"] = i % 360
            self.operations.updateGraphic(element, graphic)
            self.operations.refreshGraphics(None)
            times.append((time.perf_counter() - start) * 1000)
        self.operations.deleteGraphicsLayer("TREKORA_BENCH")
        return sorted(times)

    def testRemoveLayer(self, name):  # noqa: N802
        self.project.removeMapLayer(self.layer(name).id())

    def testAnswerNext(self, text):  # noqa: N802
        """The next request is answered with `text` as it stands ("{id}"
        replaced by the request's id): for the program's side of bad answers."""
        server = self.server
        original = server.answer

        def once(line):
            server.answer = original
            request_id = json.loads(line.decode("utf-8")).get("id")
            return RawAnswer(text.replace("{id}", str(request_id)).encode("utf-8") + b"\n")

        server.answer = once

    def testLoadAndDraw(self, path, name):  # noqa: N802
        """QGIS adding a shapefile layer itself and drawing it: milliseconds."""
        start = time.perf_counter()
        layer = QgsVectorLayer(path, name, "ogr")
        self.project.addMapLayer(layer)
        self.testWaitDrawn()
        return (time.perf_counter() - start) * 1000

    def testWaitDrawn(self, timeout=10000):  # noqa: N802
        loop = QEventLoop()
        self.canvas.mapCanvasRefreshed.connect(loop.quit)
        QTimer.singleShot(timeout, loop.quit)
        self.canvas.refresh()
        loop.exec_()
        self.canvas.mapCanvasRefreshed.disconnect(loop.quit)
        return True


def main():
    plugin_parent, name = sys.argv[1], sys.argv[2]
    sys.path.insert(0, plugin_parent)
    app = QgsApplication([], False)
    app.initQgis()
    project = QgsProject.instance()
    canvas = QgsMapCanvas()
    canvas.resize(800, 600)
    # As QGIS sets up its own canvas: layers that did not change are not
    # rendered again.
    canvas.setCachingEnabled(True)
    canvas.show()
    # The canvas follows the project's layers, as QGIS's own canvas does.
    project.layersAdded.connect(
        lambda added: canvas.setLayers(canvas.layers() + list(added)))
    canvas.setLayers([project.mainAnnotationLayer()])
    iface = Iface(canvas)

    from trekora_bridge.operations import MapOperations
    from trekora_bridge import server as server_module
    from trekora_bridge.server import BridgeServer

    operations = MapOperations(iface, project)
    server = BridgeServer(operations)
    scene = Scene(project, canvas, iface, operations, server)
    encode = server_module._encode
    server_module._encode = lambda m: m.data if isinstance(m, RawAnswer) else encode(m)
    if len(sys.argv) > 3:
        scene.testCrs(sys.argv[3])
    for op in ("inspect", "testActiveLayer", "testSelectFeatures", "testSelectGraphics",
               "testChooseAnswer", "testCrs", "testWaitDrawn", "testCopyToGeoPackage",
               "testSleep", "testExit", "testProtocol", "testTimeLive", "testLoadAndDraw", "testRemoveLayer", "testAnswerNext"):
        server.register(op, getattr(scene, op))
    if not server.listen(name):
        print("FAILED " + server.error(), flush=True)
        return 1
    print("READY", flush=True)
    status = app.exec_()
    server.close()
    app.exitQgis()
    return status


if __name__ == "__main__":
    sys.exit(main())
