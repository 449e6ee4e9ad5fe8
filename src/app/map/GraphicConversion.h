#pragma once

#include "app/map/GraphicElement.h"
#include "hosts/MapGraphics.h"

// Between the graphics the map bridge hands over and the map's own elements.
namespace trekora::map {

// The graphic with every unset symbol part set to the Map window's default.
hosts::Graphic withDefaults(const hosts::Graphic& graphic, double defaultMarkerSize);
// The element drawing the graphic (whose defaults are filled in).
GraphicElement elementOf(const hosts::Graphic& graphic);
// A graphic describing an element.
hosts::Graphic graphicOf(const GraphicElement& element);

hosts::MapGeometry geometryOf(const std::vector<QPointF>& points, hosts::GeometryType type);
std::vector<QPointF> pointsOf(const hosts::MapGeometry& geometry);

} // namespace trekora::map
