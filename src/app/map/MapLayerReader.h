#pragma once

#include "app/map/MapLayer.h"

#include <QString>
#include <QStringList>
#include <optional>

// Reads feature layers for the map: shapefiles through the program's own
// reader (with the .dbf attributes and the .prj system), GeoPackage feature
// classes through GDAL. Damaged or unreadable files give an error text,
// never a partial layer.
namespace trekora::map {

struct LayerRead {
    std::optional<MapLayer> layer;
    QString error;
};

// The modification time and size of a layer's file, as MapLayer::fileStamp.
QString fileStampOf(const QString& path);

// A shapefile (.shp with .shx, .dbf and .prj beside it; a missing .dbf gives
// no fields, a missing .prj an unknown system taken as the map's).
LayerRead readShapefileLayer(const QString& path);

// The feature classes of a GeoPackage with a geometry column.
struct GeoPackageClass {
    QString name;
    LayerGeometry geometry;
};
std::vector<GeoPackageClass> geoPackageClasses(const QString& path, QString* error = nullptr);

// One feature class of a GeoPackage.
LayerRead readGeoPackageLayer(const QString& path, const QString& className);

} // namespace trekora::map
