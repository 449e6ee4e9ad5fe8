/*
 * Writes small vector datasets through GDAL's C API for the map tests, and turns coordinate system
 * codes into map systems. writeLayer finds the named driver, creates the dataset and one layer
 * with an optional EPSG reference, adds string fields, then writes one feature per FixtureFeature,
 * stopping at the first failure and returning false. systemOf looks a code up and falls back to a
 * default MapSystem when it is unknown.
 */
#include "MapFixtures.h"

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

namespace trekora::test {

bool writeLayer(const QString& path, const QString& driverName, const QString& layerName,
                FixtureGeometry geometry, int epsg, const QStringList& fields,
                const std::vector<FixtureFeature>& features) {
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName(driverName.toUtf8().constData());
    if (!driver)
        return false;
    GDALDatasetH ds = GDALCreate(driver, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRSpatialReferenceH srs = nullptr;
    if (epsg) {
        srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, epsg);
        // Keeps x as longitude and y as latitude for geographic systems, so fixtures pass (lon,
        // lat) as (x, y).
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    }
    const OGRwkbGeometryType type = geometry == FixtureGeometry::Point  ? wkbPoint
                                    : geometry == FixtureGeometry::Line ? wkbLineString
                                                                        : wkbPolygon;
    OGRLayerH layer =
        GDALDatasetCreateLayer(ds, layerName.toUtf8().constData(), srs, type, nullptr);
    bool ok = layer != nullptr;
    for (QString name : fields) {
        const bool required = name.endsWith(u'!');
        if (required)
            name.chop(1);
        OGRFieldDefnH f = OGR_Fld_Create(name.toUtf8().constData(), OFTString);
        OGR_Fld_SetWidth(f, 80);
        OGR_Fld_SetNullable(f, !required);
        // Once ok is false the && skips further CreateField calls, and the feature loop writes
        // nothing.
        ok = ok && OGR_L_CreateField(layer, f, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(f);
    }
    for (const FixtureFeature& ff : features) {
        if (!ok)
            break;
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        // Polygon vertices go into a linear ring that is then closed and wrapped in a polygon;
        // three given points come out as a four-vertex ring.
        OGRGeometryH g =
            OGR_G_CreateGeometry(geometry == FixtureGeometry::Polygon ? wkbLinearRing : type);
        for (const QPointF& p : ff.points)
            OGR_G_AddPoint_2D(g, p.x(), p.y());
        if (geometry == FixtureGeometry::Polygon) {
            OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
            OGR_G_CloseRings(g);
            OGR_G_AddGeometryDirectly(polygon, g);
            g = polygon;
        }
        // The Directly calls hand the ring to the polygon and the geometry to the feature, so
        // destroying the feature frees them all.
        OGR_F_SetGeometryDirectly(f, g);
        // Null strings leave their field unset.
        for (int i = 0; i < ff.values.size(); ++i)
            if (!ff.values[i].isNull())
                OGR_F_SetFieldString(f, i, ff.values[i].toUtf8().constData());
        ok = OGR_L_CreateFeature(layer, f) == OGRERR_NONE;
        OGR_F_Destroy(f);
    }
    if (srs)
        OSRDestroySpatialReference(srs);
    GDALClose(ds);
    return ok;
}

map::MapSystem systemOf(const QString& code) {
    const auto system = findCoordinateSystem(code);
    return system ? map::MapSystem::from(*system) : map::MapSystem{};
}

} // namespace trekora::test
