/*
 * Reads and writes feature classes held in shapefile folders or GeoPackages through the GDAL/OGR C
 * API. Each public call opens its own OpenClass, which owns the dataset and a pushed quiet error
 * handler for the call's duration, and reports every failure as a MapError. Geometry passes
 * between OGR handles and MapGeometry parts, and field indexes follow the FeatureClassInfo layout:
 * object id, shape, then the attributes. GeoPackage writes run in a transaction, while shapefile
 * inserts are undone by deleting and repacking. The file also converts between OGR spatial
 * references and MapSystem values, and measures lengths and areas geodesically on the WGS84
 * ellipsoid.
 */
#include "app/map/FeatureClassStore.h"

#include "hosts/MapError.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cpl_conv.h>
#include <gdal.h>
#include <geodesic.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

namespace trekora::map {

using hosts::MapError;
namespace errors = hosts::map_errors;

namespace {

// Matches the two fields openFeatureClass puts first, so NewFeature value index 2 is OGR attribute
// 0.
constexpr int kFirstAttribute = 2; // after the object id and the shape

// Falls back when GDAL has left no message, which is why callers reset the error state before
// working.
QString lastGdalError(const QString& fallback) {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? QString::fromUtf8(message) : fallback;
}

// An open dataset with the feature class's layer.
class OpenClass {
public:
    // Each throw below pops the handler and closes the dataset itself, because the destructor does
    // not run for a constructor that throws.
    OpenClass(const hosts::FeatureClassRef& ref, bool update) {
        GDALAllRegister();
        // Failures reach the caller as MapErrors; GDAL should not print them.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
        const bool gpkg = ref.workspace == hosts::WorkspaceKind::GeoPackage;
        // A GeoPackage path is the file itself with the class as a layer name; a shapefile class
        // is a file named ref.name inside the folder ref.path, and its dataset's only layer is
        // used.
        const QString file = gpkg ? ref.path : QDir(ref.path).filePath(ref.name);
        const char* const shp[] = {"ESRI Shapefile", nullptr};
        const char* const gp[] = {"GPKG", nullptr};
        m_ds = GDALOpenEx(file.toUtf8().constData(),
                          GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY),
                          gpkg ? gp : shp, nullptr, nullptr);
        if (!m_ds) {
            CPLPopErrorHandler();
            throw MapError(errors::kWorkspace,
                           lastGdalError(QStringLiteral("Cannot open ") + file));
        }
        m_layer = gpkg ? GDALDatasetGetLayerByName(m_ds, ref.name.toUtf8().constData())
                       : GDALDatasetGetLayer(m_ds, 0);
        if (!m_layer) {
            GDALClose(m_ds);
            CPLPopErrorHandler();
            throw MapError(errors::kWorkspace,
                           QStringLiteral("Feature class not found: ") + ref.name);
        }
    }
    ~OpenClass() {
        GDALClose(m_ds);
        CPLPopErrorHandler();
    }
    OpenClass(const OpenClass&) = delete;
    OpenClass& operator=(const OpenClass&) = delete;

    GDALDatasetH dataset() const { return m_ds; }
    OGRLayerH layer() const { return m_layer; }
    OGRFeatureDefnH definition() const { return OGR_L_GetLayerDefn(m_layer); }

private:
    GDALDatasetH m_ds = nullptr;
    OGRLayerH m_layer = nullptr;
};

hosts::GeometryType shapeTypeOf(OGRwkbGeometryType type) {
    // wkbFlatten drops Z and M, so 3D and measured types map like their 2D forms; single and multi
    // lines or polygons share one kind, and any other type becomes Null.
    switch (wkbFlatten(type)) {
    case wkbPoint:
        return hosts::GeometryType::Point;
    case wkbMultiPoint:
        return hosts::GeometryType::Multipoint;
    case wkbLineString:
    case wkbMultiLineString:
        return hosts::GeometryType::Polyline;
    case wkbPolygon:
    case wkbMultiPolygon:
        return hosts::GeometryType::Polygon;
    default:
        return hosts::GeometryType::Null;
    }
}

hosts::FieldType fieldTypeOf(OGRFieldDefnH field) {
    switch (OGR_Fld_GetType(field)) {
    case OFTInteger:
        // Int16 subtypes become SmallInteger, Float32 reals Single; any type not listed, including
        // lists and times, is read as String.
        return OGR_Fld_GetSubType(field) == OFSTInt16 ? hosts::FieldType::SmallInteger
                                                      : hosts::FieldType::Integer;
    case OFTInteger64:
        return hosts::FieldType::Integer;
    case OFTReal:
        return OGR_Fld_GetSubType(field) == OFSTFloat32 ? hosts::FieldType::Single
                                                        : hosts::FieldType::Double;
    case OFTDate:
    case OFTDateTime:
        return hosts::FieldType::Date;
    case OFTBinary:
        return hosts::FieldType::Blob;
    default:
        return hosts::FieldType::String;
    }
}

hosts::SpatialReference referenceOfOgr(OGRSpatialReferenceH srs) {
    hosts::SpatialReference ref;
    // A layer without a spatial reference yields a default SpatialReference.
    if (!srs)
        return ref;
    ref.kind = OSRIsGeographic(srs)  ? hosts::SpatialReferenceKind::Geographic
               : OSRIsProjected(srs) ? hosts::SpatialReferenceKind::Projected
                                     : hosts::SpatialReferenceKind::Unknown;
    const char* name = OSRGetName(srs);
    ref.name = name ? QString::fromUtf8(name) : QStringLiteral("Unknown");
    const char* authority = OSRGetAuthorityName(srs, nullptr);
    const char* code = OSRGetAuthorityCode(srs, nullptr);
    // Only an EPSG authority code is kept as the factory code; other authorities leave it unset.
    if (authority && code && QByteArray(authority) == "EPSG")
        ref.factoryCode = QByteArray(code).toInt();
    char* proj4 = nullptr;
    if (OSRExportToProj4(srs, &proj4) == OGRERR_NONE && proj4)
        ref.definition = QString::fromUtf8(proj4).trimmed();
    // CPLFree accepts a null pointer, so this runs whether or not the export succeeded.
    CPLFree(proj4);
    // Linear units are read only for projected references.
    if (ref.kind == hosts::SpatialReferenceKind::Projected)
        ref.metresPerUnit = OSRGetLinearUnits(srs, nullptr);
    return ref;
}

OGRGeometryH ogrPath(OGRwkbGeometryType type, const std::vector<hosts::MapPoint>& points) {
    OGRGeometryH g = OGR_G_CreateGeometry(type);
    for (const hosts::MapPoint& p : points)
        OGR_G_AddPoint_2D(g, p.x, p.y);
    return g;
}

// The geometry to write into a class of `classType`.
OGRGeometryH ogrGeometry(const hosts::MapGeometry& shape, OGRwkbGeometryType classType) {
    // A null result leaves the written feature with no geometry.
    if (shape.isEmpty())
        return nullptr;
    switch (wkbFlatten(classType)) {
    case wkbPoint:
        // A point class keeps only the shape's first point.
        return ogrPath(wkbPoint, {shape.firstPoint()});
    case wkbMultiPoint: {
        OGRGeometryH g = OGR_G_CreateGeometry(wkbMultiPoint);
        for (const hosts::MapPoint& p : shape.points())
            OGR_G_AddGeometryDirectly(g, ogrPath(wkbPoint, {p}));
        return g;
    }
    case wkbLineString:
    case wkbMultiLineString: {
        // A one-part shape stays a plain line string only when the class is a line string class;
        // otherwise every part becomes a member of a multi line string.
        if (shape.parts.size() == 1 && wkbFlatten(classType) == wkbLineString)
            return ogrPath(wkbLineString, shape.parts[0]);
        OGRGeometryH g = OGR_G_CreateGeometry(wkbMultiLineString);
        for (const auto& part : shape.parts)
            OGR_G_AddGeometryDirectly(g, ogrPath(wkbLineString, part));
        return g;
    }
    case wkbPolygon:
    case wkbMultiPolygon: {
        // All parts become rings of a single polygon, the first one its exterior ring; CloseRings
        // repeats a ring's first point at its end when the ring is open.
        OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
        for (const auto& part : shape.parts) {
            OGRGeometryH ring = ogrPath(wkbLinearRing, part);
            OGR_G_CloseRings(ring);
            OGR_G_AddGeometryDirectly(polygon, ring);
        }
        if (wkbFlatten(classType) == wkbPolygon)
            return polygon;
        OGRGeometryH g = OGR_G_CreateGeometry(wkbMultiPolygon);
        OGR_G_AddGeometryDirectly(g, polygon);
        return g;
    }
    default:
        return nullptr;
    }
}

// Recurses into collections and polygon rings, since both report child geometries; each leaf with
// points becomes one part, and leaves without points are dropped.
void collectParts(OGRGeometryH g, hosts::MapGeometry& out) {
    if (!g)
        return;
    if (const int n = OGR_G_GetGeometryCount(g); n > 0) {
        for (int i = 0; i < n; ++i)
            collectParts(OGR_G_GetGeometryRef(g, i), out);
        return;
    }
    std::vector<hosts::MapPoint> part;
    for (int i = 0; i < OGR_G_GetPointCount(g); ++i)
        part.push_back({OGR_G_GetX(g, i), OGR_G_GetY(g, i)});
    if (!part.empty())
        out.parts.push_back(std::move(part));
}

hosts::MapGeometry mapGeometryOf(OGRGeometryH g, hosts::GeometryType type) {
    hosts::MapGeometry out;
    out.type = type;
    collectParts(g, out);
    return out;
}

double measure(const hosts::MapGeometry& shape, hosts::CalculationBase base, bool geographic) {
    // -1 marks a feature without geometry.
    if (shape.isEmpty())
        return -1;
    if (base == hosts::CalculationBase::Area)
        return geographic ? geodesicArea(shape) : hosts::planarArea(shape);
    return geographic ? geodesicLength(shape) : hosts::planarLength(shape);
}

// The shape arrives by value, so the caller's copy is left alone; any part that fails to reproject
// throws a projection MapError.
hosts::MapGeometry projected(hosts::MapGeometry shape, const MapSystem& from, const MapSystem& to) {
    for (auto& part : shape.parts) {
        std::vector<QPointF> points;
        for (const auto& p : part)
            points.emplace_back(p.x, p.y);
        QString error;
        if (!reproject(points, from, to, &error))
            throw MapError(errors::kProjection, error);
        for (std::size_t i = 0; i < part.size(); ++i)
            part[i] = {points[i].x(), points[i].y()};
    }
    return shape;
}

// Runs `write` in a GeoPackage transaction, rolled back when it throws.
template <class Write> void inTransaction(const OpenClass& open, Write&& write) {
    // When no transaction starts, as with drivers lacking them, `write` runs unguarded and nothing
    // is committed or rolled back.
    const bool transaction = GDALDatasetStartTransaction(open.dataset(), FALSE) == OGRERR_NONE;
    try {
        write();
    } catch (...) {
        if (transaction)
            GDALDatasetRollbackTransaction(open.dataset());
        throw;
    }
    if (transaction && GDALDatasetCommitTransaction(open.dataset()) != OGRERR_NONE)
        throw MapError(errors::kWrite, lastGdalError(QStringLiteral("Commit failed")));
}

} // namespace

hosts::FeatureClassInfo openFeatureClass(const hosts::FeatureClassRef& ref) {
    OpenClass open(ref, false);
    hosts::FeatureClassInfo info;
    info.ref = ref;
    // A shapefile's alias drops the extension, so "tracks.shp" becomes "tracks".
    info.aliasName = ref.workspace == hosts::WorkspaceKind::GeoPackage
                         ? ref.name
                         : QFileInfo(ref.name).completeBaseName();
    info.shapeType = shapeTypeOf(OGR_L_GetGeomType(open.layer()));
    const char* geometryColumn = OGR_L_GetGeometryColumn(open.layer());
    info.shapeField = geometryColumn && *geometryColumn ? QString::fromUtf8(geometryColumn)
                                                        : QStringLiteral("Shape");
    const char* fidColumn = OGR_L_GetFIDColumn(open.layer());
    // Drivers that report no FID or geometry column name get "FID" and "Shape".
    info.fields.push_back(
        {fidColumn && *fidColumn ? QString::fromUtf8(fidColumn) : QStringLiteral("FID"),
         hosts::FieldType::ObjectId});
    info.fields.push_back({info.shapeField, hosts::FieldType::Geometry});
    OGRFeatureDefnH defn = open.definition();
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
        OGRFieldDefnH field = OGR_FD_GetFieldDefn(defn, i);
        hosts::FieldSpec spec;
        spec.name = QString::fromUtf8(OGR_Fld_GetNameRef(field));
        spec.type = fieldTypeOf(field);
        spec.length = OGR_Fld_GetWidth(field);
        spec.precision = OGR_Fld_GetWidth(field);
        spec.scale = OGR_Fld_GetPrecision(field);
        info.fields.push_back(spec);
    }
    // The TRUE forces a count even when the driver must read every feature to give it.
    info.featureCount = OGR_L_GetFeatureCount(open.layer(), TRUE);
    info.spatialReference = referenceOfOgr(OGR_L_GetSpatialRef(open.layer()));
    return info;
}

void addFeatureClassField(const hosts::FeatureClassRef& ref, const hosts::FieldSpec& spec) {
    OpenClass open(ref, true);
    OGRFieldType type = OFTString;
    // Text fields take their width from length, numeric ones from precision, with scale as
    // decimals; a zero width or precision is left to the driver.
    int width = spec.length, precision = 0;
    switch (spec.type) {
    case hosts::FieldType::SmallInteger:
    case hosts::FieldType::Integer:
        type = OFTInteger;
        width = spec.precision;
        break;
    case hosts::FieldType::Single:
    case hosts::FieldType::Double:
        type = OFTReal;
        width = spec.precision;
        precision = spec.scale;
        break;
    case hosts::FieldType::Date:
        type = OFTDate;
        break;
    default:
        break;
    }
    OGRFieldDefnH field = OGR_Fld_Create(spec.name.toUtf8().constData(), type);
    if (width > 0)
        OGR_Fld_SetWidth(field, width);
    if (precision > 0)
        OGR_Fld_SetPrecision(field, precision);
    // The TRUE lets the driver adjust width or precision it cannot hold as given.
    const OGRErr err = OGR_L_CreateField(open.layer(), field, TRUE);
    OGR_Fld_Destroy(field);
    if (err != OGRERR_NONE)
        throw MapError(errors::kWrite,
                       lastGdalError(QStringLiteral("Cannot add the field ") + spec.name));
}

void rebuildFeatureClassIndex(const hosts::FeatureClassRef& ref) {
    OpenClass open(ref, true);
    const QByteArray layer = OGR_L_GetName(open.layer());
    // For shapefiles SQL drops and recreates the index; the error reset after the drop keeps a
    // missing old index from counting as a failure of the rebuild.
    if (ref.workspace == hosts::WorkspaceKind::ShapefileFolder) {
        OGRLayerH dropped = GDALDatasetExecuteSQL(open.dataset(), "DROP SPATIAL INDEX ON " + layer,
                                                  nullptr, nullptr);
        if (dropped)
            GDALDatasetReleaseResultSet(open.dataset(), dropped);
        CPLErrorReset();
        OGRLayerH made = GDALDatasetExecuteSQL(open.dataset(), "CREATE SPATIAL INDEX ON " + layer,
                                               nullptr, nullptr);
        if (made)
            GDALDatasetReleaseResultSet(open.dataset(), made);
        if (CPLGetLastErrorType() >= CE_Failure)
            throw MapError(errors::kWrite, lastGdalError(QStringLiteral("Spatial index failed")));
        return;
    }
    // In a GeoPackage the index is created only when HasSpatialIndex does not return 1, including
    // when that query gives no result.
    const QByteArray column = OGR_L_GetGeometryColumn(open.layer());
    const QByteArray sql = "SELECT CreateSpatialIndex('" + layer + "', '" + column + "')";
    OGRLayerH has = GDALDatasetExecuteSQL(
        open.dataset(), "SELECT HasSpatialIndex('" + layer + "', '" + column + "')", nullptr,
        nullptr);
    bool present = false;
    if (has) {
        if (OGRFeatureH f = OGR_L_GetNextFeature(has)) {
            present = OGR_F_GetFieldAsInteger(f, 0) == 1;
            OGR_F_Destroy(f);
        }
        GDALDatasetReleaseResultSet(open.dataset(), has);
    }
    if (!present)
        if (OGRLayerH made = GDALDatasetExecuteSQL(open.dataset(), sql, nullptr, nullptr))
            GDALDatasetReleaseResultSet(open.dataset(), made);
}

qint64 insertFeatureClassFeatures(const hosts::FeatureClassRef& ref,
                                  const std::vector<hosts::NewFeature>& features) {
    OpenClass open(ref, true);
    OGRFeatureDefnH defn = open.definition();
    const OGRwkbGeometryType classType = OGR_L_GetGeomType(open.layer());
    const int fieldCount = OGR_FD_GetFieldCount(defn);
    std::vector<GIntBig> written;
    const auto writeAll = [&] {
        for (const hosts::NewFeature& nf : features) {
            OGRFeatureH f = OGR_F_Create(defn);
            if (OGRGeometryH g = ogrGeometry(nf.shape, classType))
                OGR_F_SetGeometryDirectly(f, g);
            for (const auto& [index, text] : nf.values) {
                // Values carry FeatureClassInfo indexes; any index that falls outside the OGR
                // attribute range after the shift is skipped.
                const int field = index - kFirstAttribute;
                if (field >= 0 && field < fieldCount)
                    OGR_F_SetFieldString(f, field, text.toUtf8().constData());
            }
            const OGRErr err = OGR_L_CreateFeature(open.layer(), f);
            // The id is recorded before the error check, so a failed create adds OGRNullFID, which
            // the rollback skips.
            written.push_back(OGR_F_GetFID(f));
            OGR_F_Destroy(f);
            if (err != OGRERR_NONE)
                throw MapError(errors::kWrite,
                               lastGdalError(QStringLiteral("Cannot write a feature")));
        }
    };
    if (ref.workspace == hosts::WorkspaceKind::GeoPackage) {
        inTransaction(open, writeAll);
        // The count returned is the number of features requested, since any failure has thrown by
        // then.
        return static_cast<qint64>(features.size());
    }
    try {
        writeAll();
    } catch (...) {
        // A shapefile has no transactions: take back what was appended.
        for (GIntBig fid : written)
            if (fid != OGRNullFID && OGR_L_DeleteFeature(open.layer(), fid) != OGRERR_NONE)
                break; // REPACK below still drops what was deleted
        // REPACK removes the deleted records from the shapefile for good.
        const QByteArray repack = "REPACK \"" + QByteArray(OGR_L_GetName(open.layer())) + "\"";
        if (OGRLayerH r = GDALDatasetExecuteSQL(open.dataset(), repack, nullptr, nullptr))
            GDALDatasetReleaseResultSet(open.dataset(), r);
        throw;
    }
    // Shapefile writes are flushed only after every feature succeeded.
    if (OGR_L_SyncToDisk(open.layer()) != OGRERR_NONE)
        throw MapError(errors::kWrite, lastGdalError(QStringLiteral("Cannot write ") + ref.name));
    return static_cast<qint64>(features.size());
}

void calculateFeatureClassField(const hosts::FeatureClassRef& ref,
                                const hosts::FieldCalculation& calc, const MapSystem& mapSystem) {
    OpenClass open(ref, true);
    OGRFeatureDefnH defn = open.definition();
    const int target = OGR_FD_GetFieldIndex(defn, calc.targetField.toUtf8().constData());
    if (target < 0)
        throw MapError(errors::kNotFound, QStringLiteral("Field not found: ") + calc.targetField);
    // A missing source field is allowed: a Field calculation then reads 0 for every feature.
    const int source = OGR_FD_GetFieldIndex(defn, calc.sourceField.toUtf8().constData());
    const hosts::SpatialReference own = referenceOfOgr(OGR_L_GetSpatialRef(open.layer()));
    const MapSystem ownSystem = systemOf(own);
    // Shapes are reprojected to the map only when asked and both systems are known; otherwise they
    // are measured in the class's own system, geodesically when that system is geographic.
    const bool toMap = calc.projectToMap && mapSystem.known() && ownSystem.known();
    const MapSystem& measuredIn = toMap ? mapSystem : ownSystem;
    const bool geographic = measuredIn.kind() == SystemKind::Geographic;
    const hosts::GeometryType type = shapeTypeOf(OGR_L_GetGeomType(open.layer()));
    const auto update = [&] {
        OGR_L_ResetReading(open.layer());
        while (OGRFeatureH f = OGR_L_GetNextFeature(open.layer())) {
            double base = 0;
            if (calc.base == hosts::CalculationBase::Field) {
                base = source >= 0 ? OGR_F_GetFieldAsDouble(f, source) : 0;
            } else {
                hosts::MapGeometry shape = mapGeometryOf(OGR_F_GetGeometryRef(f), type);
                if (toMap)
                    shape = projected(std::move(shape), ownSystem, mapSystem);
                base = measure(shape, calc.base, geographic);
            }
            // For example a 2500 m line with divisor 1000 and multiplier 1 stores 2.5; a feature
            // without geometry measures -1, so the same settings store -0.001.
            OGR_F_SetFieldDouble(f, target, base / calc.divisor * calc.multiplier);
            const OGRErr err = OGR_L_SetFeature(open.layer(), f);
            OGR_F_Destroy(f);
            if (err != OGRERR_NONE)
                throw MapError(errors::kWrite,
                               lastGdalError(QStringLiteral("Cannot update ") + calc.targetField));
        }
    };
    // In a GeoPackage one failed update rolls back all features; in a shapefile the features
    // already rewritten stay changed.
    if (ref.workspace == hosts::WorkspaceKind::GeoPackage)
        inTransaction(open, update);
    else
        update();
}

hosts::SpatialReference spatialReferenceOf(const MapSystem& system) {
    hosts::SpatialReference ref;
    switch (system.kind()) {
    case SystemKind::Unknown:
        return ref;
    case SystemKind::Geographic:
        ref.kind = hosts::SpatialReferenceKind::Geographic;
        break;
    case SystemKind::Projected:
        ref.kind = hosts::SpatialReferenceKind::Projected;
        break;
    }
    ref.name = system.name.isEmpty() ? QStringLiteral("Unknown") : system.name;
    // A label such as "EPSG:4326" gives factory code 4326; labels of any other form set none.
    if (system.label.startsWith(QLatin1String("EPSG:")))
        ref.factoryCode = system.label.mid(5).toInt();
    ref.definition = system.definition;
    ref.metresPerUnit = system.metresPerUnit();
    return ref;
}

MapSystem systemOf(const hosts::SpatialReference& reference) {
    // A factory code that names a known coordinate system wins over the stored name and
    // definition.
    if (reference.factoryCode > 0)
        if (auto known = findCoordinateSystem(QString::number(reference.factoryCode)))
            return MapSystem::from(*known);
    MapSystem system;
    system.name = reference.name;
    // A definition that is only an EPSG label is dropped, as it carries no parameters of its own.
    if (!reference.definition.startsWith(QLatin1String("EPSG:")))
        system.definition = reference.definition;
    return system;
}

double geodesicLength(const hosts::MapGeometry& geometry) {
    geod_geodesic g;
    // The WGS84 ellipsoid; geod_inverse takes latitude before longitude, hence y before x, and
    // returns metres.
    geod_init(&g, 6378137, 1 / 298.257223563);
    double total = 0;
    for (const auto& part : geometry.parts)
        for (std::size_t i = 1; i < part.size(); ++i) {
            double s = 0;
            geod_inverse(&g, part[i - 1].y, part[i - 1].x, part[i].y, part[i].x, &s, nullptr,
                         nullptr);
            total += s;
        }
    return total;
}

double geodesicArea(const hosts::MapGeometry& geometry) {
    geod_geodesic g;
    geod_init(&g, 6378137, 1 / 298.257223563);
    double total = 0;
    for (const auto& part : geometry.parts) {
        std::vector<double> lat, lon;
        for (const auto& p : part) {
            lat.push_back(p.y);
            lon.push_back(p.x);
        }
        double area = 0;
        // geod_polygonarea's sign follows ring orientation, so the absolute value is taken and
        // every part's area is added, in square metres.
        geod_polygonarea(&g, lat.data(), lon.data(), static_cast<int>(lat.size()), &area, nullptr);
        total += std::abs(area);
    }
    return total;
}

} // namespace trekora::map
