#pragma once

#include "app/map/MapSystem.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

// Writes small feature layers with GDAL, as another GIS program would, for
// the map's readers to load.
namespace trekora::test {

enum class FixtureGeometry { Point, Line, Polygon };

struct FixtureFeature {
    std::vector<QPointF> points; // a point, a line, or a ring
    QStringList values;          // for the fixture's fields, in order
};

// `driver` "ESRI Shapefile" or "GPKG"; `epsg` 0 writes no coordinate system.
// Fields are strings; a name ending in "!" is a NOT NULL field. Returns false when GDAL fails.
bool writeLayer(const QString& path, const QString& driver, const QString& layerName,
                FixtureGeometry geometry, int epsg, const QStringList& fields,
                const std::vector<FixtureFeature>& features);

map::MapSystem systemOf(const QString& code);

} // namespace trekora::test
