"""The bridge plugin's pieces inside one PyQGIS, without a socket: the JSON
forms against QGIS geometries and symbols, and the server's answers to bad
requests. Exits 77 (skipped) when the system Python has no PyQGIS."""

import os
import sys
import unittest

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
try:
    from qgis.core import QgsApplication, QgsProject
except ImportError:
    sys.exit(77)

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "data", "qgis"))

from trekora_bridge import codec, graphics  # noqa: E402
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


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.server = BridgeServer(Operations())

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
