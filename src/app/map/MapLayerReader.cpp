/*
 * Turns shapefiles and GeoPackage feature classes into MapLayer values. Shapefile records are read
 * one by one through the shape reader into MapFeatures, paired by position with the .dbf records,
 * and given the system found in the .prj beside them. GeoPackages are opened through GDAL inside a
 * scoped Dataset that also keeps GDAL from printing its errors, and their geometries, field values
 * and spatial reference come through the OGR C API. Both readers return a LayerRead holding either
 * a layer or an error text, and pass the features to MapLayer::setFeatures still in the layer's
 * own system, so conversion into the map's system is left to the caller.
 */
#include "app/map/MapLayerReader.h"

#include "shapes/CMultiPoint.h"
#include "shapes/CPoint.h"
#include "shapes/CPolyLine.h"
#include "shapes/CPolygon.h"
#include "shapes/CShapeFile.h"
#include "shapes/DBase.h"
#include "shapes/ShapeError.h"

#include "hosts/GdalCalls.h"
#include <QDateTime>
#include <QFileInfo>
#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

namespace trekora::map {

namespace {

// Works for any shape whose items are parts and whose parts are point sequences, as CPolyLine and
// CPolygon are used below; each part becomes one Ring in the order the shape yields it.
template <class Parts> void addParts(const Parts& shape, MapFeature& feature) {
    for (const auto& part : shape) {
        Ring ring;
        ring.reserve(static_cast<std::size_t>(part->Count()));
        for (const auto& point : *part)
            ring.emplace_back(point->X(), point->Y());
        feature.parts.push_back(std::move(ring));
    }
}

// A null or missing shape still gives a feature, with no parts, so that record i keeps lining up
// with .dbf record i in readAttributes.
MapFeature featureOf(const IShapePtr& shape) {
    MapFeature feature;
    if (!shape || shape->IsNull())
        return feature;
    // A point is one single-vertex part; a multipoint becomes one single-vertex part per point; a
    // shape class not tested here falls through to an empty feature.
    if (auto* point = dynamic_cast<const CPoint*>(shape.get()))
        feature.parts.push_back({QPointF(point->X(), point->Y())});
    else if (auto* line = dynamic_cast<const CPolyLine*>(shape.get()))
        addParts(*line, feature);
    else if (auto* polygon = dynamic_cast<const CPolygon*>(shape.get()))
        addParts(*polygon, feature);
    else if (auto* multi = dynamic_cast<const CMultiPoint*>(shape.get()))
        for (const auto& point : *multi)
            feature.parts.push_back({QPointF(point->X(), point->Y())});
    return feature;
}

std::optional<LayerGeometry> geometryOfShapeType(std::int32_t type) {
    // Only the last digit decides, so variants of a base type share its geometry: type 15 gives 5
    // and Polygon, 23 gives 3 and Line; types 1 and 8 both give Point.
    switch (type % 10) {
    case 1:
    case 8:
        return LayerGeometry::Point;
    case 3:
        return LayerGeometry::Line;
    case 5:
        return LayerGeometry::Polygon;
    default:
        return std::nullopt;
    }
}

// Field names and each record's trimmed texts; empty when there is no table.
void readAttributes(const QString& dbfPath, MapLayer& layer, std::vector<MapFeature>& features) {
    // A missing or unopenable table returns early, leaving the layer with no fields and every
    // feature with empty values.
    if (!QFileInfo::exists(dbfPath))
        return;
    const DBase::Handle h = DBase::OpenDBF(dbfPath);
    if (h == DBase::kNoHandle)
        return;
    // Each field's name is the spec text up to its first comma.
    for (const QString& spec : DBase::GetFields(h))
        layer.fields << spec.section(u',', 0, 0);
    const QList<QStringList> records = DBase::ReadRecords(h, 0);
    DBase::CloseDBF(h);
    // Features and records are paired by index up to the shorter count: surplus records are
    // dropped and surplus features keep empty values. The handle is already closed here, since the
    // records were read in full.
    for (std::size_t i = 0; i < features.size() && i < static_cast<std::size_t>(records.size());
         ++i) {
        QStringList values = records[static_cast<qsizetype>(i)];
        for (QString& v : values)
            v = v.trimmed();
        features[i].values = values;
    }
}

// A missing file or a failed parse both give a default MapSystem, so a damaged .prj is treated the
// same as an absent one.
MapSystem systemOfPrj(const QString& prjPath) {
    if (!QFileInfo::exists(prjPath))
        return {};
    const PrjSystem prj = readPrjSystem(prjPath);
    return prj.status.ok() ? MapSystem::from(prj.system) : MapSystem{};
}

std::optional<LayerGeometry> geometryOfOgr(OGRwkbGeometryType type) {
    // wkbFlatten drops the dimension flags, so 2.5D and Z types map like their plain form;
    // collections and other types give nullopt and the class is neither listed nor read.
    switch (wkbFlatten(type)) {
    case wkbPoint:
    case wkbMultiPoint:
        return LayerGeometry::Point;
    case wkbLineString:
    case wkbMultiLineString:
        return LayerGeometry::Line;
    case wkbPolygon:
    case wkbMultiPolygon:
        return LayerGeometry::Polygon;
    default:
        return std::nullopt;
    }
}

// The leaves of an OGR geometry as rings or single points.
void addOgrGeometry(OGRGeometryH g, MapFeature& feature) {
    if (!g)
        return;
    // Collections, multi-geometries and polygons have children, so the recursion flattens them:
    // each ring of a polygon, including inner ones, becomes its own part.
    const int children = OGR_G_GetGeometryCount(g);
    if (children > 0) {
        for (int i = 0; i < children; ++i)
            addOgrGeometry(OGR_G_GetGeometryRef(g, i), feature);
        return;
    }
    // A leaf with no points adds nothing; a point leaf becomes a single-vertex part.
    const int n = OGR_G_GetPointCount(g);
    Ring ring;
    ring.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        ring.emplace_back(OGR_G_GetX(g, i), OGR_G_GetY(g, i));
    if (!ring.empty())
        feature.parts.push_back(std::move(ring));
}

// A system already known under its authority and code is preferred; otherwise the system carries
// the PROJ.4 text and the SRS name, either of which may stay empty if GDAL cannot supply it.
MapSystem systemOfOgr(OGRSpatialReferenceH srs) {
    if (!srs)
        return {};
    MapSystem system;
    const char* authority = OSRGetAuthorityName(srs, nullptr);
    const char* code = OSRGetAuthorityCode(srs, nullptr);
    if (authority && code) {
        if (auto known =
                findCoordinateSystem(QString::fromUtf8(authority) + u':' + QString::fromUtf8(code)))
            return MapSystem::from(*known);
    }
    char* proj4 = nullptr;
    if (OSRExportToProj4(srs, &proj4) == OGRERR_NONE && proj4)
        system.definition = QString::fromUtf8(proj4).trimmed();
    CPLFree(proj4);
    const char* name = OSRGetName(srs);
    system.name = name ? QString::fromUtf8(name) : QString();
    return system;
}

// Owns one GDAL open: the constructor pushes the quiet error handler and the destructor pops it
// and closes the dataset, so the pair stays balanced even when the open fails. Copying is deleted
// so a handle is never closed twice.
struct Dataset {
    GDALDatasetH handle = nullptr;
    explicit Dataset(const QString& path) {
        GDALAllRegister();
        // Failures become the reader's error text; GDAL should not print them.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        // Clears any earlier message so gdalError reports only what this open produced.
        CPLErrorReset();
        // Only the GPKG driver may open the file, so any other format fails the open instead of
        // being read.
        const char* const drivers[] = {"GPKG", nullptr};
        handle = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                            nullptr, nullptr);
    }
    ~Dataset() {
        if (handle)
            GDALClose(handle);
        CPLPopErrorHandler();
    }
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;
};

// Why GeoPackages cannot be read here ("" when they can).
QString gdalMissing() {
    QString reason;
    if (hosts::gdal_library::available(&reason))
        return {};
    return QStringLiteral("GDAL could not be loaded: %1").arg(reason);
}

// Falls back to a generic text when GDAL left no message.
QString gdalError(const QString& path) {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? QString::fromUtf8(message)
                               : QStringLiteral("%1 is not a GeoPackage").arg(path);
}

} // namespace

// The stamp is the ISO modification time with milliseconds, a slash, and the size in bytes; a file
// that no longer exists gives an empty string.
QString fileStampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return info.lastModified().toString(Qt::ISODateWithMs) + u'/' + QString::number(info.size());
}

LayerRead readShapefileLayer(const QString& path) {
    LayerRead result;
    MapLayer layer;
    layer.path = path;
    layer.name = QFileInfo(path).completeBaseName();
    layer.source = LayerSource::Shapefile;
    std::vector<MapFeature> features;
    // Any ShapeError from opening or reading gives an error and no layer, matching the rule that
    // no partial layer is returned.
    try {
        CShapeFile file;
        file.SetFileSpec(CFileName(path), 0);
        const auto geometry = geometryOfShapeType(file.fileType());
        if (!geometry) {
            result.error =
                QStringLiteral("%1: shape type %2 cannot be drawn").arg(path).arg(file.fileType());
            return result;
        }
        layer.geometry = *geometry;
        features.reserve(static_cast<std::size_t>(std::max(0, file.Count())));
        // Shape records are numbered from 1 up to Count() inclusive.
        for (std::int32_t i = 1; i <= file.Count(); ++i)
            features.push_back(featureOf(file.Item(i)));
    } catch (const ShapeError& e) {
        result.error = e.description();
        return result;
    }
    // Strips the suffix and its dot to find the sibling files: "data/roads.shp" has 14 characters
    // and a 3-character suffix, so left(10) gives "data/roads".
    const QString base = path.left(path.size() - QFileInfo(path).suffix().size() - 1);
    readAttributes(base + QStringLiteral(".dbf"), layer, features);
    layer.system = systemOfPrj(base + QStringLiteral(".prj"));
    layer.fileStamp = fileStampOf(path);
    // Attributes were attached to the features before this move, because the layer owns them from
    // here on.
    layer.setFeatures(std::move(features));
    result.layer = std::move(layer);
    return result;
}

std::vector<GeoPackageClass> geoPackageClasses(const QString& path, QString* error) {
    std::vector<GeoPackageClass> out;
    // Both failures leave the list empty; `error` is only written when the caller passes one.
    if (const QString missing = gdalMissing(); !missing.isEmpty()) {
        if (error)
            *error = missing;
        return out;
    }
    Dataset ds(path);
    if (!ds.handle) {
        if (error)
            *error = gdalError(path);
        return out;
    }
    for (int i = 0; i < GDALDatasetGetLayerCount(ds.handle); ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(ds.handle, i);
        // Feature classes whose geometry type has no mapping are skipped, so the list can be
        // shorter than the dataset's layer count.
        if (const auto geometry = geometryOfOgr(OGR_L_GetGeomType(layer)))
            out.push_back({QString::fromUtf8(OGR_L_GetName(layer)), *geometry});
    }
    return out;
}

LayerRead readGeoPackageLayer(const QString& path, const QString& className) {
    LayerRead result;
    result.error = gdalMissing();
    if (!result.error.isEmpty())
        return result;
    Dataset ds(path);
    if (!ds.handle) {
        result.error = gdalError(path);
        return result;
    }
    OGRLayerH source = GDALDatasetGetLayerByName(ds.handle, className.toUtf8().constData());
    // A missing class and one of an undrawable geometry type give the same error text.
    const auto geometry = source ? geometryOfOgr(OGR_L_GetGeomType(source)) : std::nullopt;
    if (!geometry) {
        result.error = QStringLiteral("%1 holds no point, line or polygon feature class %2")
                           .arg(path, className);
        return result;
    }
    MapLayer layer;
    layer.path = path;
    layer.tableName = className;
    layer.name = className;
    layer.source = LayerSource::GeoPackage;
    layer.geometry = *geometry;
    layer.system = systemOfOgr(OGR_L_GetSpatialRef(source));
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(source);
    const int fieldCount = OGR_FD_GetFieldCount(definition);
    for (int i = 0; i < fieldCount; ++i)
        layer.fields << QString::fromUtf8(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, i)));
    std::vector<MapFeature> features;
    OGR_L_ResetReading(source);
    // Features are read from the start because of the reset above; each keeps its position even
    // when it has no geometry, and its values follow the order of layer.fields.
    while (OGRFeatureH f = OGR_L_GetNextFeature(source)) {
        MapFeature feature;
        addOgrGeometry(OGR_F_GetGeometryRef(f), feature);
        for (int i = 0; i < fieldCount; ++i)
            feature.values << QString::fromUtf8(OGR_F_GetFieldAsString(f, i));
        // The feature is destroyed only after its geometry and field strings have been copied out
        // of it.
        OGR_F_Destroy(f);
        features.push_back(std::move(feature));
    }
    layer.fileStamp = fileStampOf(path);
    layer.setFeatures(std::move(features));
    result.layer = std::move(layer);
    return result;
}

} // namespace trekora::map
