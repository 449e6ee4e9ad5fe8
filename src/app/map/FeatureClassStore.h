#pragma once

#include "app/map/MapSystem.h"
#include "hosts/MapLayers.h"

#include <vector>

// Feature classes on disk for the Map window's host: shapefiles in a folder
// and tables of a GeoPackage, read and written through GDAL. Every failure
// throws a hosts::MapError with GDAL's message.
//
// Field indices follow the map's convention: 0 the object id, 1 the shape,
// then the attribute fields in table order.
namespace trekora::map {

hosts::FeatureClassInfo openFeatureClass(const hosts::FeatureClassRef& ref);
void addFeatureClassField(const hosts::FeatureClassRef& ref, const hosts::FieldSpec& field);
// A shapefile gets a fresh .qix; a GeoPackage table its R-tree when missing.
void rebuildFeatureClassIndex(const hosts::FeatureClassRef& ref);
// All or nothing: a GeoPackage in one transaction; a shapefile has the
// features already written removed again when one fails.
qint64 insertFeatureClassFeatures(const hosts::FeatureClassRef& ref,
                                  const std::vector<hosts::NewFeature>& features);
// Computes the field for every feature; the measures are taken in
// `mapSystem` when the calculation projects to the map.
void calculateFeatureClassField(const hosts::FeatureClassRef& ref,
                                const hosts::FieldCalculation& calculation,
                                const MapSystem& mapSystem);

// The spatial reference a host reports for a system.
hosts::SpatialReference spatialReferenceOf(const MapSystem& system);
MapSystem systemOf(const hosts::SpatialReference& reference);

// Ellipsoidal (WGS 84) length in metres and area in square metres of a
// geometry in longitude/latitude degrees.
double geodesicLength(const hosts::MapGeometry& geometry);
double geodesicArea(const hosts::MapGeometry& geometry);

} // namespace trekora::map
