"""The catalogue dialog in QGIS: the file dialog for a GeoPackage, then the
choice among its feature classes of the wanted shape type."""

from qgis.core import QgsProviderRegistry, QgsVectorLayer
from qgis.PyQt.QtWidgets import QFileDialog, QInputDialog, QMessageBox

from . import codec


def feature_classes(path, shape_type):
    """The tables of the GeoPackage whose shapes are of `shape_type`."""
    names = []
    metadata = QgsProviderRegistry.instance().providerMetadata("ogr")
    for sublayer in metadata.querySublayers(path):
        layer = QgsVectorLayer("%s|layername=%s" % (path, sublayer.name()), sublayer.name(), "ogr")
        if layer.isValid() and codec.geometry_type_of(layer.wkbType()) == shape_type:
            names.append(sublayer.name())
    return names


def choose_feature_class(parent, title, caption, shape_type, start_path):
    path, _ = QFileDialog.getOpenFileName(parent, title, start_path, "GeoPackage (*.gpkg)")
    if not path:
        return None
    names = feature_classes(path, shape_type)
    if not names and shape_type == codec.MULTIPOINT:
        names = feature_classes(path, codec.POINT)
    if not names:
        QMessageBox.warning(parent, title, "No feature class of that type in " + path)
        return None
    if len(names) == 1:
        return {"path": path, "name": names[0]}
    name, ok = QInputDialog.getItem(parent, title, caption + ":", names, 0, False)
    return {"path": path, "name": name} if ok else None
