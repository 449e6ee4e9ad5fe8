/*
 * Translates a MapSystem into the host's spatial reference fields and back, and uses the catalogue
 * whenever an EPSG code is given.
 */
#include "app/map/MapSystemReference.h"

namespace trekora::map {

hosts::SpatialReference spatialReferenceOf(const MapSystem& system) {
    hosts::SpatialReference ref;
    switch (system.kind()) {
    case SystemKind::Unknown:
        // An unknown system returns the default reference, with no kind, name or definition set.
        return ref;
    case SystemKind::Geographic:
        ref.kind = hosts::SpatialReferenceKind::Geographic;
        break;
    case SystemKind::Projected:
        ref.kind = hosts::SpatialReferenceKind::Projected;
        break;
    }
    ref.name = system.name.isEmpty() ? QStringLiteral("Unknown") : system.name;
    if (system.label.startsWith(QLatin1String("EPSG:")))
        ref.factoryCode = system.label.mid(5).toInt();
    ref.definition = system.definition;
    ref.metresPerUnit = system.metresPerUnit();
    return ref;
}

MapSystem systemOf(const hosts::SpatialReference& reference) {
    if (reference.factoryCode > 0)
        if (auto known = findCoordinateSystem(QString::number(reference.factoryCode)))
            return MapSystem::from(*known);
    MapSystem system;
    system.name = reference.name;
    // A definition starting with "EPSG:" is not kept, so the system stays unknown when the
    // catalogue lookup above found nothing.
    if (!reference.definition.startsWith(QLatin1String("EPSG:")))
        system.definition = reference.definition;
    return system;
}

} // namespace trekora::map
