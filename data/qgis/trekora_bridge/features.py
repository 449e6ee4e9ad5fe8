"""Feature classes on disk (shapefiles in a folder, tables of a GeoPackage)
read and written through QgsVectorLayer, and the field calculator's
$area/$length."""

import os

from qgis.core import (
    NULL,
    QgsDistanceArea,
    QgsExpression,
    QgsExpressionContext,
    QgsExpressionContextUtils,
    QgsFeature,
    QgsField,
    QgsProviderRegistry,
    QgsUnitTypes,
    QgsVectorLayer,
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import QDate, QDateTime, QVariant

from . import codec
from .errors import INVALID_CALL, NOT_FOUND, WORKSPACE, WRITE, MapFailure

# Field type numbers of the protocol.
SMALL_INTEGER, INTEGER, SINGLE, DOUBLE, STRING, DATE, OBJECT_ID, GEOMETRY = range(8)


def source_of(ref):
    if not isinstance(ref, dict) or not isinstance(ref.get("name"), str):
        raise MapFailure(INVALID_CALL, "A feature class is {workspace, path, name}")
    path, name = ref.get("path") or "", ref["name"]
    if ref.get("workspace") == "GeoPackage":
        return "%s|layername=%s" % (path, name)
    if not name.lower().endswith(".shp"):
        name += ".shp"
    return os.path.join(path, name)


def ref_of(layer):
    """The feature class a vector layer reads, or None."""
    if not isinstance(layer, QgsVectorLayer) or layer.providerType() != "ogr":
        return None
    parts = QgsProviderRegistry.instance().decodeUri("ogr", layer.source())
    path = parts.get("path") or ""
    if path.lower().endswith(".gpkg"):
        return {"workspace": "GeoPackage", "path": path, "name": parts.get("layerName") or ""}
    return {"workspace": "ShapefileFolder", "path": os.path.dirname(path),
            "name": os.path.basename(path)}


def open_class(ref):
    layer = QgsVectorLayer(source_of(ref), ref["name"], "ogr")
    if not layer.isValid():
        raise MapFailure(WORKSPACE, "Cannot open feature class " + ref["name"])
    return layer


def field_type_of(field):
    kind = field.type()
    if kind in (QVariant.Int, QVariant.LongLong, QVariant.UInt, QVariant.ULongLong):
        return INTEGER
    if kind == QVariant.Double:
        return DOUBLE
    if kind in (QVariant.Date, QVariant.DateTime):
        return DATE
    return STRING


def field_json(field):
    return {"name": field.name(), "type": field_type_of(field), "length": field.length(),
            "precision": field.precision() if field.type() == QVariant.Double else 0, "scale": 0}


def _geometry_column(ref):
    """A GeoPackage table's geometry column, as GDAL names it."""
    from osgeo import ogr

    dataset = ogr.Open(ref.get("path") or "")
    table = dataset.GetLayerByName(ref["name"]) if dataset is not None else None
    return table.GetGeometryColumn() if table is not None else ""


def info(ref):
    layer = open_class(ref)
    shape_field = "Shape"
    if ref.get("workspace") == "GeoPackage":
        shape_field = _geometry_column(ref) or "geom"
    name = os.path.splitext(ref["name"])[0] if ref.get("workspace") != "GeoPackage" \
        else ref["name"]
    return {
        "ref": ref,
        "aliasName": name,
        "shapeType": codec.geometry_type_of(layer.wkbType()),
        "shapeField": shape_field,
        "fields": [{"name": shape_field, "type": GEOMETRY, "length": 0, "precision": 0,
                    "scale": 0}] + [field_json(f) for f in layer.fields()],
        "featureCount": layer.featureCount(),
        "spatialReference": codec.reference_json(layer.crs()),
    }


def qgs_field(field):
    if not isinstance(field, dict) or not isinstance(field.get("name"), str):
        raise MapFailure(INVALID_CALL, "A field is {name, type, ...}")
    kind = field.get("type", STRING)
    if kind in (DOUBLE, SINGLE):
        return QgsField(field["name"], QVariant.Double, "double", int(field.get("precision") or 0),
                        int(field.get("scale") or 0))
    if kind in (SMALL_INTEGER, INTEGER):
        return QgsField(field["name"], QVariant.Int, "integer")
    return QgsField(field["name"], QVariant.String, "string", int(field.get("length") or 0))


def add_fields(ref, wanted):
    layer = open_class(ref)
    fields = [qgs_field(f) for f in wanted]
    if not layer.dataProvider().addAttributes(fields):
        raise MapFailure(WRITE, "Cannot add fields to " + ref["name"] + ": " +
                         "; ".join(layer.dataProvider().errors()))


def rebuild_index(ref):
    layer = open_class(ref)
    if not layer.dataProvider().createSpatialIndex():
        raise MapFailure(WRITE, "Cannot build the spatial index of " + ref["name"])


def _value_for(field, text):
    if text is None or text == "":
        return NULL
    kind = field.type()
    try:
        if kind == QVariant.Double:
            return float(text)
        if kind in (QVariant.Int, QVariant.LongLong):
            return int(float(text))
    except ValueError:
        return NULL
    return str(text)


def _commit(layer, what):
    if not layer.commitChanges():
        errors = "; ".join(layer.commitErrors())
        layer.rollBack()
        raise MapFailure(WRITE, "Cannot write %s: %s" % (what, errors))


def insert(ref, features):
    if not isinstance(features, list):
        raise MapFailure(INVALID_CALL, "The features are a list")
    layer = open_class(ref)
    fields = layer.fields()
    multi = QgsWkbTypes.isMultiType(layer.wkbType())
    prepared = []
    for new in features:
        feature = QgsFeature(fields)
        geometry = codec.geometry_of(new.get("shape") or {})
        if multi and not geometry.isNull():
            geometry.convertToMultiType()
        feature.setGeometry(geometry)
        for index, text in new.get("values") or []:
            if isinstance(index, int) and 1 <= index <= fields.count():
                feature.setAttribute(index - 1, _value_for(fields.at(index - 1), text))
        prepared.append(feature)
    layer.startEditing()
    if not layer.addFeatures(prepared):
        layer.rollBack()
        raise MapFailure(WRITE, "Cannot add features to " + ref["name"])
    _commit(layer, ref["name"])
    return len(prepared)


def plain_value(value):
    if value is None or value == NULL or (isinstance(value, QVariant) and value.isNull()):
        return None
    if isinstance(value, (QDate, QDateTime)):
        return value.toString("yyyy-MM-dd")
    if isinstance(value, (bool, int, float, str)):
        return value
    return str(value)


def features_of(layer, selected_only):
    iterator = layer.getSelectedFeatures() if selected_only else layer.getFeatures()
    out = [{"shape": codec.geometry_json(f.geometry()),
            "values": [None] + [plain_value(v) for v in f.attributes()]} for f in iterator]
    return out


# --- the field calculator ----------------------------------------------------


def _measurer(crs, project):
    """$area/$length settings: on the ellipsoid in a geographic system
    (metres, square metres), in the system's plane otherwise."""
    calculator = QgsDistanceArea()
    calculator.setSourceCrs(crs, project.transformContext())
    if crs.isGeographic():
        ellipsoid = project.ellipsoid()
        calculator.setEllipsoid(ellipsoid if ellipsoid and ellipsoid != "NONE" else "EPSG:7030")
        return calculator, QgsUnitTypes.DistanceMeters, QgsUnitTypes.AreaSquareMeters
    calculator.setEllipsoid("NONE")
    units = crs.mapUnits()
    return calculator, units, QgsUnitTypes.distanceToAreaUnit(units)


def calculate(ref, calculation, map_crs, project):
    from qgis.core import QgsCoordinateTransform

    layer = open_class(ref)
    target = layer.fields().indexFromName(calculation.get("targetField") or "")
    if target < 0:
        target = layer.fields().lookupField(calculation.get("targetField") or "")
    if target < 0:
        raise MapFailure(NOT_FOUND, "Field not found: %s" % calculation.get("targetField"))
    base = calculation.get("base", "Area")
    to_map = bool(calculation.get("projectToMap"))
    crs = map_crs if to_map else layer.crs()
    transform = QgsCoordinateTransform(layer.crs(), map_crs, project) if to_map else None
    calculator, distance_units, area_units = _measurer(crs, project)
    expression = QgsExpression("$area" if base == "Area" else "$length")
    expression.setGeomCalculator(calculator)
    expression.setDistanceUnits(distance_units)
    expression.setAreaUnits(area_units)
    source = layer.fields().lookupField(calculation.get("sourceField") or "")
    multiplier = float(calculation.get("multiplier", 1))
    divisor = float(calculation.get("divisor", 1))
    context = QgsExpressionContext(QgsExpressionContextUtils.globalProjectLayerScopes(layer))
    missing = -1.0 if to_map else 0.0
    layer.startEditing()
    for feature in layer.getFeatures():
        if base == "Field":
            value = feature.attribute(source) if source >= 0 else 0
            measure = float(plain_value(value) or 0)
        elif feature.geometry().isNull() or feature.geometry().isEmpty():
            measure = missing
        else:
            shape = QgsFeature(feature)
            if transform is not None:
                geometry = shape.geometry()
                geometry.transform(transform)
                shape.setGeometry(geometry)
            context.setFeature(shape)
            measure = float(expression.evaluate(context))
        layer.changeAttributeValue(feature.id(), target, (measure / divisor) * multiplier)
    _commit(layer, ref["name"])
