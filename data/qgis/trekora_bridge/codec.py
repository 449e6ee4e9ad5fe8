"""The JSON forms of the bridge protocol (PROTOCOL.md) turned into QGIS
objects and back: geometries, symbols, spatial references."""

from qgis.core import (
    QgsCoordinateReferenceSystem,
    QgsFillSymbol,
    QgsGeometry,
    QgsLineString,
    QgsLineSymbol,
    QgsMarkerSymbol,
    QgsMultiLineString,
    QgsMultiPoint,
    QgsMultiPolygon,
    QgsPoint,
    QgsPolygon,
    QgsSimpleLineSymbolLayer,
    QgsSimpleMarkerSymbolLayerBase,
    QgsUnitTypes,
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import Qt
from qgis.PyQt.QtGui import QColor

from .errors import INVALID_CALL, MapFailure

# Geometry type numbers of the protocol.
NULL, POINT, MULTIPOINT, POLYLINE, POLYGON, ENVELOPE = 0, 1, 2, 3, 4, 5

# The marker size (points) an element gets when its symbol sets none.
DEFAULT_MARKER_SIZE = 8.0
CIRCLE_SEGMENTS = 72


def _number(value, what):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise MapFailure(INVALID_CALL, "Not a number: " + what)
    return float(value)


def point_of(value):
    if not isinstance(value, (list, tuple)) or len(value) != 2:
        raise MapFailure(INVALID_CALL, "A point is [x, y]")
    return _number(value[0], "x"), _number(value[1], "y")


def envelope_of(value):
    if not isinstance(value, list) or len(value) != 4:
        raise MapFailure(INVALID_CALL, "An envelope is [xMin, yMin, xMax, yMax]")
    return tuple(_number(v, "envelope") for v in value)


def _parts_of(value):
    parts = value.get("parts") if isinstance(value, dict) else None
    if not isinstance(parts, list) or not all(isinstance(p, list) for p in parts):
        raise MapFailure(INVALID_CALL, "A geometry has a list of parts")
    return [[point_of(p) for p in part] for part in parts]


def _closed(ring):
    return ring if not ring or ring[0] == ring[-1] else ring + [ring[0]]


def _line(part):
    return QgsLineString([QgsPoint(x, y) for x, y in part])


def _polygon(ring):
    polygon = QgsPolygon()
    polygon.setExteriorRing(_line(_closed(ring)))
    return polygon


def geometry_of(value):
    """A protocol geometry as a QgsGeometry (an envelope as its polygon)."""
    kind = value.get("type") if isinstance(value, dict) else None
    parts = _parts_of(value)
    points = [p for part in parts for p in part]
    if kind == NULL or not points:
        return QgsGeometry()
    if kind == POINT:
        return QgsGeometry(QgsPoint(*points[0]))
    if kind == MULTIPOINT:
        multi = QgsMultiPoint()
        for x, y in points:
            multi.addGeometry(QgsPoint(x, y))
        return QgsGeometry(multi)
    if kind == ENVELOPE:
        (x0, y0), (x1, y1) = points[0], points[-1]
        return QgsGeometry(_polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)]))
    if kind == POLYLINE:
        if len(parts) == 1:
            return QgsGeometry(_line(parts[0]))
        multi = QgsMultiLineString()
        for part in parts:
            multi.addGeometry(_line(part))
        return QgsGeometry(multi)
    if kind == POLYGON:
        if len(parts) == 1:
            return QgsGeometry(_polygon(parts[0]))
        multi = QgsMultiPolygon()
        for part in parts:
            multi.addGeometry(_polygon(part))
        return QgsGeometry(multi)
    raise MapFailure(INVALID_CALL, "Incompatible Geometry Type: %s" % kind)


def _xy(points):
    return [[p.x(), p.y()] for p in points]


def geometry_json(geometry):
    """A QgsGeometry in the protocol's form."""
    if geometry is None or geometry.isNull() or geometry.isEmpty():
        return {"type": NULL, "parts": []}
    kind = QgsWkbTypes.geometryType(geometry.wkbType())
    multi = QgsWkbTypes.isMultiType(geometry.wkbType())
    if kind == QgsWkbTypes.PointGeometry:
        if multi:
            return {"type": MULTIPOINT, "parts": [_xy(geometry.asMultiPoint())]}
        return {"type": POINT, "parts": [_xy([geometry.asPoint()])]}
    if kind == QgsWkbTypes.LineGeometry:
        lines = geometry.asMultiPolyline() if multi else [geometry.asPolyline()]
        return {"type": POLYLINE, "parts": [_xy(line) for line in lines]}
    if kind == QgsWkbTypes.PolygonGeometry:
        polygons = geometry.asMultiPolygon() if multi else [geometry.asPolygon()]
        return {"type": POLYGON, "parts": [_xy(ring) for poly in polygons for ring in poly]}
    return {"type": NULL, "parts": []}


def geometry_type_of(wkb_type):
    kind = QgsWkbTypes.geometryType(wkb_type)
    if kind == QgsWkbTypes.PointGeometry:
        return MULTIPOINT if QgsWkbTypes.isMultiType(wkb_type) else POINT
    if kind == QgsWkbTypes.LineGeometry:
        return POLYLINE
    if kind == QgsWkbTypes.PolygonGeometry:
        return POLYGON
    return NULL


# --- symbols ---------------------------------------------------------------


def _colour(value, default, alpha=255):
    if value is None:
        return QColor(default)
    if not isinstance(value, list) or len(value) != 3:
        raise MapFailure(INVALID_CALL, "A colour is [red, green, blue]")
    r, g, b = (max(0, min(255, int(_number(c, "colour")))) for c in value)
    return QColor(r, g, b, alpha)


def with_defaults(graphic):
    """The graphic as the host holds it: a marker's unset size filled in."""
    symbol = dict(graphic.get("symbol") or {})
    if graphic.get("kind", "Marker") == "Marker" and symbol.get("size") is None:
        symbol["size"] = DEFAULT_MARKER_SIZE
    out = dict(graphic)
    out["symbol"] = symbol
    return out


def qgis_angle(angle):
    """Counter-clockwise from east (the protocol) to clockwise from north."""
    return (90.0 - angle) % 360.0


def marker_symbol(symbol):
    marker = QgsMarkerSymbol.createSimple({})
    layer = marker.symbolLayer(0)
    if symbol.get("marker") == "Arrow":
        layer.setShape(QgsSimpleMarkerSymbolLayerBase.Arrow)
    marker.setColor(_colour(symbol.get("colour"), QColor(0, 0, 0)))
    marker.setSizeUnit(QgsUnitTypes.RenderPoints)
    marker.setSize(float(symbol.get("size") or DEFAULT_MARKER_SIZE))
    marker.setAngle(qgis_angle(float(symbol.get("angle") or 0)))
    return marker


def _outline_style(symbol):
    return Qt.DashLine if symbol.get("outline") == "Hashed" else Qt.SolidLine


def line_symbol(symbol):
    line = QgsLineSymbol.createSimple({})
    line.setColor(_colour(symbol.get("colour"), QColor(0, 0, 0)))
    layer = line.symbolLayer(0)
    if isinstance(layer, QgsSimpleLineSymbolLayer):
        layer.setPenStyle(_outline_style(symbol))
    return line


def fill_symbol(symbol):
    fill = QgsFillSymbol.createSimple({})
    layer = fill.symbolLayer(0)
    outline_alpha = 255 - max(0, min(255, int(symbol.get("outlineTransparency") or 0)))
    layer.setStrokeColor(_colour(symbol.get("outlineColour"), QColor(0, 0, 0), outline_alpha))
    layer.setStrokeStyle(_outline_style(symbol))
    transparency = symbol.get("fillTransparency")
    fill_alpha = 255 if transparency is None else max(0, min(255, int(transparency)))
    layer.setFillColor(_colour(symbol.get("fillColour"), QColor(255, 255, 255), fill_alpha))
    if fill_alpha == 0:
        layer.setBrushStyle(Qt.NoBrush)
    return fill


# --- spatial references ------------------------------------------------------


def crs_of(reference):
    """A protocol spatial reference as a QGIS CRS (invalid when unset)."""
    if not isinstance(reference, dict):
        raise MapFailure(INVALID_CALL, "A spatial reference is an object")
    code = reference.get("factoryCode") or 0
    if isinstance(code, int) and 0 < code < 100000:
        crs = QgsCoordinateReferenceSystem("EPSG:%d" % code)
        if crs.isValid():
            return crs
    definition = reference.get("definition") or ""
    if definition:
        return QgsCoordinateReferenceSystem.fromWkt(definition) if definition.lstrip().startswith(
            ("GEOG", "PROJ", "GEOD", "COMP", "BOUND")) else QgsCoordinateReferenceSystem(definition)
    return QgsCoordinateReferenceSystem()


def reference_json(crs):
    if crs is None or not crs.isValid():
        return {"kind": "None", "name": "", "factoryCode": 0, "definition": "",
                "metresPerUnit": None}
    authid = crs.authid()
    code = int(authid[5:]) if authid.upper().startswith("EPSG:") and authid[5:].isdigit() else 0
    geographic = crs.isGeographic()
    metres = None
    if not geographic:
        metres = QgsUnitTypes.fromUnitToUnitFactor(crs.mapUnits(), QgsUnitTypes.DistanceMeters)
    return {
        "kind": "Geographic" if geographic else "Projected",
        "name": crs.description(),
        "factoryCode": code,
        "definition": authid if code else crs.toWkt(),
        "metresPerUnit": metres,
    }
