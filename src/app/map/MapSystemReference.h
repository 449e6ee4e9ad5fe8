#pragma once

#include "app/map/MapSystem.h"
#include "hosts/MapLayers.h"

// The map's coordinate systems as the map host reports them, and back.
namespace trekora::map {

hosts::SpatialReference spatialReferenceOf(const MapSystem& system);
// A catalogue system for an EPSG factory code, else the reference's own
// PROJ definition (unknown when it has none the map can use).
MapSystem systemOf(const hosts::SpatialReference& reference);

} // namespace trekora::map
