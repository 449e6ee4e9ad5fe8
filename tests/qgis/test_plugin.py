"""The bridge plugin's pieces inside one PyQGIS, without a socket: the JSON
forms against QGIS geometries and symbols, and the server's answers to bad
requests. Exits 77 (skipped) when the system Python has no PyQGIS."""

import os
import sys
import tempfile
import unittest

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
try:
    from qgis.core import QgsApplication, QgsCoordinateReferenceSystem, QgsProject
except ImportError:
    sys.exit(77)

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "data", "qgis"))

from trekora_bridge import codec, features, graphics  # noqa: E402
from trekora_bridge.errors import MapFailure  # noqa: E402
from trekora_bridge.server import BridgeServer  # noqa: E402


class Operations:
    OPS = frozenset({"echo"})

    def echo(self, value):
        return value

    def qgis_version(self):
        return "test"


class CodecTest(unittest.TestCase):
    def test_geometries_go_there_and_back(self):
        cases = [
            {"type": codec.POINT, "parts": [[[1.5, 2.5]]]},
            {"type": codec.MULTIPOINT, "parts": [[[1.0, 2.0], [3.0, 4.0]]]},
            {"type": codec.POLYLINE, "parts": [[[0.0, 0.0], [1.0, 1.0]], [[5.0, 5.0], [6.0, 5.0]]]},
            {"type": codec.POLYGON, "parts": [[[0.0, 0.0], [0.0, 1.0], [1.0, 1.0], [0.0, 0.0]]]},
        ]
        for case in cases:
            with self.subTest(case=case["type"]):
                self.assertEqual(codec.geometry_json(codec.geometry_of(case)), case)
        # An open ring is closed; an envelope is its rectangle.
        ring = codec.geometry_of({"type": codec.POLYGON, "parts": [[[0, 0], [0, 2], [2, 2]]]})
        self.assertEqual(ring.area(), 2.0)
        box = codec.geometry_of({"type": codec.ENVELOPE, "parts": [[[0, 0], [3, 2]]]})
        self.assertEqual(box.area(), 6.0)

    def test_bad_forms_are_refused_as_invalid_calls(self):
        for bad in ({"type": 1, "parts": [[["a", 1]]]}, {"type": 1}, {"type": 99, "parts": [[[1, 1]]]},
                    {"type": 1, "parts": [[[1, 2, 3]]]}):
            with self.subTest(bad=bad), self.assertRaises(MapFailure) as caught:
                codec.geometry_of(bad)
            self.assertEqual(caught.exception.number, 5)

    def test_marker_angle_turns_to_clockwise_from_north(self):
        for angle, expected in ((0, 90), (90, 0), (180, 270), (270, 180), (45, 45), (-30, 120)):
            symbol = codec.marker_symbol({"marker": "Arrow", "angle": angle, "size": 12})
            self.assertAlmostEqual(symbol.angle(), expected)
            self.assertEqual(symbol.size(), 12)

    def test_planar_measures_and_generalisation(self):
        from trekora_bridge.operations import MapOperations

        operations = MapOperations(iface=None, project=QgsProject.instance())
        square = {"type": 4, "parts": [[[0, 0], [0, 10], [10, 10], [10, 0]]]}
        self.assertEqual(operations.length(square), 40)  # the perimeter
        self.assertEqual(operations.area(square), 100)
        self.assertEqual(operations.length({"type": 3, "parts": [[[0, 0], [3, 4]]]}), 5)
        self.assertEqual(operations.area({"type": 1, "parts": [[[0, 0]]]}), 0)
        bump = {"type": 3, "parts": [[[0, 0], [5, 0.05], [10, 0]], [[0, 5], [5, 9], [10, 5]]]}
        self.assertEqual(operations.generalize(bump, 0.1)["parts"],
                         [[[0, 0], [10, 0]], [[0, 5], [5, 9], [10, 5]]])

    def test_every_kind_becomes_an_item(self):
        point = {"type": 1, "parts": [[[10, 10]]]}
        for kind, item_type in (("Marker", "marker"), ("Circle", "polygon"),
                                ("Rectangle", "polygon"), ("Line", "linestring"),
                                ("Polygon", "polygon")):
            geometry = point if kind in ("Marker", "Circle") else \
                {"type": 3, "parts": [[[0, 0], [5, 5], [5, 0]]]}
            item = graphics.item_of({"kind": kind, "geometry": geometry, "radius": 2,
                                     "symbol": {}})
            self.assertEqual(item.type(), item_type, kind)


class FeatureClassTest(unittest.TestCase):
    """GeoPackage writes through QgsVectorLayer, read back with GDAL."""

    SQUARE = {"type": 4, "parts": [[[-93, 45], [-92.99, 45], [-92.99, 45.01], [-93, 45.01]]]}

    def setUp(self):
        from osgeo import ogr, osr

        self.directory = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.directory.name, "fields.gpkg")
        dataset = ogr.GetDriverByName("GPKG").CreateDataSource(self.path)
        wgs84 = osr.SpatialReference()
        wgs84.ImportFromEPSG(4326)
        table = dataset.CreateLayer("fields", wgs84, ogr.wkbPolygon)
        required = ogr.FieldDefn("ident", ogr.OFTString)
        required.SetNullable(False)
        table.CreateField(required)
        dataset = None
        self.ref = {"workspace": "GeoPackage", "path": self.path, "name": "fields"}

    def tearDown(self):
        self.directory.cleanup()

    def count(self):
        from osgeo import ogr

        dataset = ogr.Open(self.path)  # kept while its layer is read
        return dataset.GetLayerByName("fields").GetFeatureCount()

    def test_insert_is_all_or_nothing_and_area_is_ellipsoidal(self):
        info = features.info(self.ref)
        self.assertEqual(info["shapeField"], "geom")
        ident = [f["name"] for f in info["fields"]].index("ident")
        with self.assertRaises(MapFailure) as caught:
            features.insert(self.ref, [{"shape": self.SQUARE, "values": [[ident, "F1"]]},
                                       {"shape": self.SQUARE, "values": []}])
        self.assertEqual(caught.exception.number, 1008)
        self.assertEqual(self.count(), 0)
        self.assertEqual(features.insert(self.ref, [{"shape": self.SQUARE,
                                                     "values": [[ident, "F1"]]}]), 1)
        self.assertEqual(self.count(), 1)

        features.add_fields(self.ref, [{"name": "Area_mtr", "type": 3, "precision": 18,
                                        "scale": 5}])
        features.calculate(self.ref, {"targetField": "Area_mtr", "base": "Area",
                                      "multiplier": 1, "divisor": 1},
                           QgsCoordinateReferenceSystem("EPSG:4326"), QgsProject.instance())
        from osgeo import ogr

        dataset = ogr.Open(self.path)
        feature = dataset.GetLayerByName("fields").GetNextFeature()
        # 0.01° × 0.01° at 45° N on the WGS 84 ellipsoid: about 788 m × 1111 m.
        self.assertAlmostEqual(feature.GetField("Area_mtr"), 875500, delta=2000)

    def test_a_missing_class_or_field_is_reported(self):
        with self.assertRaises(MapFailure) as caught:
            features.info({"workspace": "ShapefileFolder", "path": self.directory.name,
                           "name": "none.shp"})
        self.assertEqual(caught.exception.number, 1006)
        with self.assertRaises(MapFailure) as caught:
            features.calculate(self.ref, {"targetField": "nope"},
                               QgsCoordinateReferenceSystem("EPSG:4326"), QgsProject.instance())
        self.assertEqual(caught.exception.number, 1004)


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.server = BridgeServer(Operations())

    @unittest.skipUnless(os.getuid() == 0, "needs a second user to connect as")
    def test_another_users_connection_is_dropped_unanswered(self):
        import subprocess
        import time

        from qgis.PyQt.QtCore import QCoreApplication

        name = "trekora-qgis-peer-test-%d" % os.getpid()
        self.assertTrue(self.server.listen(name))
        path = self.server.server.fullServerName()
        os.chmod(path, 0o777)  # only the credentials check stands in the way
        client = ("import socket,sys\n"
                  "s=socket.socket(socket.AF_UNIX); s.settimeout(10); s.connect(sys.argv[1])\n"
                  "s.sendall(b'{\"id\":1,\"op\":\"hello\"}\\n')\n"
                  "try:\n    print(repr(s.recv(100)))\n"
                  "except OSError:\n    print('closed')\n")
        for uid, answered in ((65534, False), (os.getuid(), True)):
            with self.subTest(uid=uid):
                child = subprocess.Popen(["/usr/bin/python3", "-c", client, path],
                                         stdout=subprocess.PIPE,
                                         preexec_fn=(lambda u=uid: os.setuid(u)))
                deadline = time.monotonic() + 20
                while child.poll() is None and time.monotonic() < deadline:
                    QCoreApplication.processEvents()
                    time.sleep(0.005)
                output = child.communicate(timeout=5)[0].decode()
                self.assertEqual("protocol" in output, answered, output)
                if not answered:
                    self.assertIn(output.strip(), ("closed", "b''"))
        self.server.close()

    def answer(self, line):
        return self.server.answer(line)

    def test_requests_and_errors(self):
        self.assertEqual(self.answer(b'{"id":1,"op":"echo","args":{"value":[1,"a"]}}'),
                         {"id": 1, "result": [1, "a"]})
        self.assertEqual(self.answer(b'{"id":2,"op":"hello"}')["result"]["protocol"], 1)
        for line, request_id in ((b"{", None), (b'{"id":true,"op":"echo"}', None),
                                 (b'{"id":3,"op":"qgis_version"}', 3),
                                 (b'{"id":4,"op":"echo","args":[]}', 4),
                                 (b'{"id":5,"op":"echo","args":{"other":1}}', 5)):
            with self.subTest(line=line):
                answer = self.answer(line)
                self.assertEqual(answer["id"], request_id)
                self.assertEqual(answer["error"]["number"], 5)


if __name__ == "__main__":
    application = QgsApplication([], False)
    application.initQgis()
    QgsProject.instance()
    unittest.main(verbosity=1)
