/*
 * Stores and reads map features through GDAL's vector API. use() turns every request into a
 * dataset and layer: a shapefile is opened for that call alone, while one GeoPackage stays open in
 * m_kept and is reopened for another path, for a write on a read-only handle, or once when a class
 * is missing. open() reports a class's fields and coordinate system, features() reads rows into
 * MapGeometry and QVariant values, and addFields, insert and calculate write inside transactions
 * where the format has them. calculate() measures shapes on the ellipsoid for geographic systems
 * and in the plane otherwise.
 */
#include "hosts/GdalFeatureStore.h"

#include "hosts/MapError.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <geodesic.h>
#include <memory>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include "hosts/GdalCalls.h"

namespace trekora::hosts {

namespace {

// Callers reset the error state before the call whose message is read here; an empty message gets
// a fixed fallback, so the text is never blank.
QString gdalMessage() {
    const char* text = CPLGetLastErrorMsg();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("GDAL reported no reason");
}

// These are owning wrappers over GDAL's opaque handles; each is freed by the matching GDAL
// function when the wrapper goes out of scope, including when a MapError is thrown.
struct DatasetCloser {
    void operator()(void* h) const { GDALClose(h); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct FeatureDestroyer {
    void operator()(void* h) const { OGR_F_Destroy(h); }
};
using FeaturePtr = std::unique_ptr<void, FeatureDestroyer>;

struct GeometryDestroyer {
    void operator()(void* h) const { OGR_G_DestroyGeometry(h); }
};
using GeometryPtr = std::unique_ptr<void, GeometryDestroyer>;

struct SrsReleaser {
    void operator()(void* h) const { OSRRelease(h); }
};
using SrsPtr = std::unique_ptr<void, SrsReleaser>;

// A shapefile class is a file in a folder, so the folder and name are joined; for a GeoPackage the
// path is the file, and the name selects a layer inside it.
QString datasetPath(const FeatureClassRef& ref) {
    return ref.workspace == WorkspaceKind::ShapefileFolder ? QDir(ref.path).filePath(ref.name)
                                                           : ref.path;
}

Dataset openDataset(const QString& path, bool update) {
    // Drivers are registered once per process, on the first open; a static local's initialiser
    // runs only once even when first calls are concurrent.
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
    CPLErrorReset();
    // Only vector drivers are asked, and update adds write access; a failure to open becomes a
    // workspace MapError carrying GDAL's reason.
    const unsigned flags = GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : 0u);
    Dataset ds(GDALOpenEx(path.toUtf8().constData(), flags, nullptr, nullptr, nullptr));
    if (!ds)
        throw MapError(map_errors::kWorkspace,
                       QStringLiteral("Cannot open %1: %2").arg(path, gdalMessage()),
                       QStringLiteral("GDAL"));
    return ds;
}

OGRLayerH layerOf(GDALDatasetH ds, const FeatureClassRef& ref) {
    // A shapefile dataset holds one layer, taken by position; other workspaces look the class up
    // by name.
    OGRLayerH layer = ref.workspace == WorkspaceKind::ShapefileFolder
                          ? GDALDatasetGetLayer(ds, 0)
                          : GDALDatasetGetLayerByName(ds, ref.name.toUtf8().constData());
    if (!layer)
        throw MapError(map_errors::kNotFound,
                       QStringLiteral("Feature class not found: ") + ref.name,
                       QStringLiteral("GDAL"));
    return layer;
}

GeometryType shapeTypeOf(OGRwkbGeometryType type) {
    // wkbFlatten drops Z and M flags, so a 3D line maps like a 2D one. Multi lines and multi
    // polygons merge into their single kinds, multipoints stay separate, and anything else, such
    // as a geometry collection, becomes Null.
    switch (wkbFlatten(type)) {
    case wkbPoint:
        return GeometryType::Point;
    case wkbMultiPoint:
        return GeometryType::Multipoint;
    case wkbLineString:
    case wkbMultiLineString:
        return GeometryType::Polyline;
    case wkbPolygon:
    case wkbMultiPolygon:
        return GeometryType::Polygon;
    default:
        return GeometryType::Null;
    }
}

FieldSpec fieldSpecOf(OGRFieldDefnH defn) {
    FieldSpec f;
    f.name = QString::fromUtf8(OGR_Fld_GetNameRef(defn));
    // 64-bit integers also map to Integer, and every type not listed, time and list types among
    // them, becomes String.
    switch (OGR_Fld_GetType(defn)) {
    case OFTInteger:
        f.type = FieldType::Integer;
        break;
    case OFTInteger64:
        f.type = FieldType::Integer;
        break;
    case OFTReal:
        f.type = FieldType::Double;
        break;
    case OFTDate:
    case OFTDateTime:
        f.type = FieldType::Date;
        break;
    case OFTBinary:
        f.type = FieldType::Blob;
        break;
    default:
        f.type = FieldType::String;
        break;
    }
    // The OGR width fills both length and precision, and OGR's decimal count becomes scale; e.g. a
    // real of width 15 with 3 decimals reads as length 15, precision 15, scale 3.
    f.length = OGR_Fld_GetWidth(defn);
    f.precision = OGR_Fld_GetWidth(defn);
    f.scale = OGR_Fld_GetPrecision(defn);
    return f;
}

SpatialReference referenceOf(OGRSpatialReferenceH srs) {
    SpatialReference r;
    // Without a system, the default SpatialReference is returned.
    if (!srs)
        return r;
    const char* name = OSRGetName(srs);
    r.name = name ? QString::fromUtf8(name) : QString();
    // Geographic is tested before projected; a system that is neither is marked Unknown and its
    // name is replaced.
    if (OSRIsGeographic(srs))
        r.kind = SpatialReferenceKind::Geographic;
    else if (OSRIsProjected(srs))
        r.kind = SpatialReferenceKind::Projected;
    else {
        r.kind = SpatialReferenceKind::Unknown;
        r.name = QStringLiteral("Unknown");
    }
    // Auto-identification may set an authority on the system it is given, so it works on a clone
    // and leaves the layer's own system as it was.
    SrsPtr identified(OSRClone(srs));
    const char* authority = OSRGetAuthorityName(srs, nullptr);
    // An EPSG code already on the root is read directly; a missing or unparsable code text
    // converts to 0, and when neither route finds a code, factoryCode keeps its default.
    if (authority && QLatin1String(authority) == QLatin1String("EPSG"))
        r.factoryCode = QString::fromLatin1(OSRGetAuthorityCode(srs, nullptr)).toInt();
    else if (OSRAutoIdentifyEPSG(identified.get()) == OGRERR_NONE)
        r.factoryCode = QString::fromLatin1(OSRGetAuthorityCode(identified.get(), nullptr)).toInt();
    // Only projected systems carry a unit size, in metres per linear unit, e.g. 0.3048 for a
    // system in international feet.
    if (r.kind == SpatialReferenceKind::Projected)
        r.metresPerUnit = OSRGetLinearUnits(srs, nullptr);
    char* wkt = nullptr;
    // The exported WKT becomes the definition, which srsFrom can parse back later.
    if (OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt)
        r.definition = QString::fromUtf8(wkt);
    CPLFree(wkt);
    return r;
}

SrsPtr srsFrom(const QString& definition) {
    // Traditional GIS order keeps x as longitude or easting, so that after a transform the
    // coordinates match MapPoint's x and y.
    SrsPtr srs(OSRNewSpatialReference(nullptr));
    OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
    // An empty or unparsable definition gives no system, and the half-built one is released with
    // the local pointer.
    if (definition.isEmpty() ||
        OSRSetFromUserInput(srs.get(), definition.toUtf8().constData()) != OGRERR_NONE)
        return nullptr;
    return srs;
}

void appendPoints(OGRGeometryH g, std::vector<MapPoint>& out) {
    const int n = OGR_G_GetPointCount(g);
    for (int i = 0; i < n; ++i)
        out.push_back({OGR_G_GetX(g, i), OGR_G_GetY(g, i)});
}

MapGeometry fromOgr(OGRGeometryH g) {
    MapGeometry out;
    // A null or empty geometry yields a default MapGeometry with no parts.
    if (!g || OGR_G_IsEmpty(g))
        return out;
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(g));
    out.type = shapeTypeOf(type);
    // Parts follow OGR's nesting. A point or line is one part, and a multipoint puts all its
    // points into one part. Each line of a multiline and each ring of a polygon is its own part,
    // and a multipolygon lists the rings of all its polygons in order.
    switch (type) {
    case wkbPoint:
    case wkbLineString:
        out.parts.emplace_back();
        appendPoints(g, out.parts.back());
        break;
    case wkbMultiPoint:
        out.parts.emplace_back();
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
            appendPoints(OGR_G_GetGeometryRef(g, i), out.parts.back());
        break;
    case wkbMultiLineString:
    case wkbPolygon:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) {
            out.parts.emplace_back();
            appendPoints(OGR_G_GetGeometryRef(g, i), out.parts.back());
        }
        break;
    case wkbMultiPolygon:
        for (int p = 0; p < OGR_G_GetGeometryCount(g); ++p) {
            OGRGeometryH polygon = OGR_G_GetGeometryRef(g, p);
            for (int i = 0; i < OGR_G_GetGeometryCount(polygon); ++i) {
                out.parts.emplace_back();
                appendPoints(OGR_G_GetGeometryRef(polygon, i), out.parts.back());
            }
        }
        break;
    default:
        // Other kinds, such as collections, come back as Null with no parts.
        out.type = GeometryType::Null;
        break;
    }
    return out;
}

// Builds a point, line or ring of the given type from 2D points, in order.
GeometryPtr pathOf(OGRwkbGeometryType type, const std::vector<MapPoint>& points) {
    GeometryPtr g(OGR_G_CreateGeometry(type));
    for (const MapPoint& p : points)
        OGR_G_AddPoint_2D(g.get(), p.x, p.y);
    return g;
}

// The geometry in the layer's own type (single or multi part).
GeometryPtr toOgr(const MapGeometry& m, OGRwkbGeometryType layerType) {
    GeometryPtr g;
    switch (m.type) {
    case GeometryType::Point: {
        g.reset(OGR_G_CreateGeometry(wkbPoint));
        // A point takes only the shape's first point.
        const MapPoint p = m.firstPoint();
        OGR_G_SetPoint_2D(g.get(), 0, p.x, p.y);
        break;
    }
    case GeometryType::Multipoint:
        g.reset(OGR_G_CreateGeometry(wkbMultiPoint));
        for (const MapPoint& p : m.points())
            OGR_G_AddGeometryDirectly(g.get(), pathOf(wkbPoint, {p}).release());
        break;
    case GeometryType::Polyline:
        // A single-part polyline is stored as a plain line; two or more parts need a multiline.
        if (m.parts.size() == 1) {
            g = pathOf(wkbLineString, m.parts.front());
        } else {
            g.reset(OGR_G_CreateGeometry(wkbMultiLineString));
            for (const auto& part : m.parts)
                OGR_G_AddGeometryDirectly(g.get(), pathOf(wkbLineString, part).release());
        }
        break;
    case GeometryType::Polygon:
        // All parts become rings of one polygon, with the first as OGR's exterior ring.
        g.reset(OGR_G_CreateGeometry(wkbPolygon));
        for (const auto& ring : m.parts)
            OGR_G_AddGeometryDirectly(g.get(), pathOf(wkbLinearRing, ring).release());
        break;
    default:
        throw MapError(map_errors::kWrite, QStringLiteral("A shape of this kind cannot be stored"),
                       QStringLiteral("GDAL"));
    }
    // When the layer has a fixed type that differs after flattening, e.g. a polygon going into a
    // MultiPolygon layer, OGR_G_ForceTo converts the shape. It takes ownership of its input, hence
    // release(). A layer of unknown type accepts the shape as built.
    if (layerType != wkbUnknown &&
        wkbFlatten(layerType) != wkbFlatten(OGR_G_GetGeometryType(g.get())))
        g.reset(OGR_G_ForceTo(g.release(), layerType, nullptr));
    return g;
}

// Runs `work` inside a layer transaction when the format has them.
template <class Work> void inTransaction(OGRLayerH layer, Work&& work) {
    // A format without layer transactions fails to start one; the work then runs directly, and a
    // failure leaves whatever it already wrote.
    const bool transacted = OGR_L_StartTransaction(layer) == OGRERR_NONE;
    try {
        work();
    } catch (...) {
        if (transacted)
            OGR_L_RollbackTransaction(layer);
        throw;
    }
    if (transacted && OGR_L_CommitTransaction(layer) != OGRERR_NONE)
        throw MapError(map_errors::kWrite, gdalMessage(), QStringLiteral("GDAL"));
}

void executeSql(GDALDatasetH ds, const QString& sql) {
    CPLErrorReset();
    // Statements such as CREATE SPATIAL INDEX return no result layer even when they succeed, so
    // failure is judged from the error state reset just before; a result layer, when present, must
    // be released to the dataset.
    OGRLayerH result = GDALDatasetExecuteSQL(ds, sql.toUtf8().constData(), nullptr, nullptr);
    if (result)
        GDALDatasetReleaseResultSet(ds, result);
    if (CPLGetLastErrorType() >= CE_Failure)
        throw MapError(map_errors::kWrite, gdalMessage(), QStringLiteral("GDAL"));
}

QString quoted(const QString& name) {
    // Inner quotes are doubled to form an SQL identifier: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

// The GeoPackage kept open between calls, in update mode when it allows.
struct GdalFeatureStore::Kept {
    // This is the GeoPackage file the record holds; a request for another path replaces it.
    QString path;
    // True when the file was opened for writing; a read-only record is reopened as soon as a write
    // arrives.
    bool update = false;
    Dataset ds;
};

// A dataset and feature class for one call: the kept GeoPackage, or a
// shapefile opened for this call alone (its files are complete only once
// it is closed).
struct GdalFeatureStore::Use {
    // Holds a per-call shapefile dataset so that it closes when the Use goes out of scope; it
    // stays empty for the kept GeoPackage.
    Dataset owned;
    // These handles are borrowed; for a GeoPackage they point into m_kept and stay valid only
    // until the next call that reopens or closes it.
    GDALDatasetH ds = nullptr;
    OGRLayerH layer = nullptr;
};

GdalFeatureStore::GdalFeatureStore() = default;
GdalFeatureStore::~GdalFeatureStore() = default;

void GdalFeatureStore::close() const {
    // Closes the kept GeoPackage; the next GeoPackage request opens it again.
    m_kept.reset();
}

GdalFeatureStore::Use GdalFeatureStore::use(const FeatureClassRef& ref, bool update) const {
    Use u;
    // Shapefiles are opened for this call alone, in the mode asked for.
    if (ref.workspace == WorkspaceKind::ShapefileFolder) {
        u.owned = openDataset(datasetPath(ref), update);
        u.ds = u.owned.get();
        u.layer = layerOf(u.ds, ref);
        return u;
    }
    // A class made by another program since the file was opened is seen
    // after one fresh open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The file is reopened on the second attempt, when nothing is kept, for another file, or
        // when a write needs update mode. E.g. with P kept and class C created there since,
        // attempt 0 finds no C without reopening, and attempt 1 reopens and finds it.
        const bool reopen =
            attempt > 0 || !m_kept || m_kept->path != ref.path || (update && !m_kept->update);
        if (reopen) {
            m_kept.reset();
            auto kept = std::make_unique<Kept>();
            kept->path = ref.path;
            try {
                // Update mode is tried first even for reads, so one handle can serve later writes;
                // only a read falls back to read-only.
                kept->ds = openDataset(ref.path, true);
                kept->update = true;
            } catch (const MapError&) {
                if (update)
                    throw;
                kept->ds = openDataset(ref.path, false);
            }
            m_kept = std::move(kept);
        }
        u.ds = m_kept->ds.get();
        u.layer = GDALDatasetGetLayerByName(u.ds, ref.name.toUtf8().constData());
        if (u.layer)
            return u;
        // A class that is missing right after a fresh open stays missing, so there is no second
        // reopen.
        if (reopen)
            break;
    }
    u.layer = layerOf(u.ds, ref); // throws the not-found error
    return u;
}

FeatureClassInfo GdalFeatureStore::open(const FeatureClassRef& ref) const {
    const Use u = use(ref, false);
    OGRLayerH layer = u.layer;
    FeatureClassInfo info;
    info.ref = ref;
    // A shapefile's alias is its file name without the last suffix, e.g. tracks.shp gives tracks;
    // a GeoPackage class uses its layer name.
    info.aliasName = ref.workspace == WorkspaceKind::ShapefileFolder
                         ? QFileInfo(ref.name).completeBaseName()
                         : QString::fromUtf8(OGR_L_GetName(layer));
    info.shapeType = shapeTypeOf(OGR_L_GetGeomType(layer));
    const char* column = OGR_L_GetGeometryColumn(layer);
    // Formats without a geometry column name, shapefiles among them, report an empty one, so
    // "Shape" is used instead.
    info.shapeField = column && *column ? QString::fromUtf8(column) : QStringLiteral("Shape");
    // The shape field is field 0 in the list, so OGR attribute i appears at index i + 1; insert()
    // and features() keep the same offset.
    info.fields.push_back({info.shapeField, FieldType::Geometry});
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
        info.fields.push_back(fieldSpecOf(OGR_FD_GetFieldDefn(defn, i)));
    // Force flag 1 counts the features even when the driver has no quick count.
    info.featureCount = OGR_L_GetFeatureCount(layer, 1);
    info.spatialReference = referenceOf(OGR_L_GetSpatialRef(layer));
    return info;
}

namespace {

void createField(OGRLayerH layer, const FieldSpec& field) {
    // Only Double and Single become OGR reals; every other type, integers included, is created as
    // a string field.
    const bool number = field.type == FieldType::Double || field.type == FieldType::Single;
    OGRFieldDefnH defn =
        OGR_Fld_Create(field.name.toUtf8().constData(), number ? OFTReal : OFTString);
    // A number's precision sets the width and its scale sets the decimals, e.g. 15 and 3; text
    // uses its length as the width. Zero leaves the driver's default size.
    if (number && field.precision > 0) {
        OGR_Fld_SetWidth(defn, field.precision);
        OGR_Fld_SetPrecision(defn, field.scale);
    } else if (!number && field.length > 0) {
        OGR_Fld_SetWidth(defn, field.length);
    }
    CPLErrorReset();
    // The approximate flag lets the driver adapt the field to the format's limits instead of
    // failing; the definition is destroyed whether or not creation worked.
    const OGRErr err = OGR_L_CreateField(layer, defn, 1);
    OGR_Fld_Destroy(defn);
    if (err != OGRERR_NONE)
        throw MapError(map_errors::kWrite, gdalMessage(), QStringLiteral("GDAL"));
}

} // namespace

void GdalFeatureStore::addField(const FeatureClassRef& ref, const FieldSpec& field) const {
    addFields(ref, {field});
}

void GdalFeatureStore::addFields(const FeatureClassRef& ref,
                                 const std::vector<FieldSpec>& fields) const {
    const Use u = use(ref, true);
    // Each field on its own would be a transaction of its own, each written
    // through to the disk.
    const bool transacted = GDALDatasetStartTransaction(u.ds, FALSE) == OGRERR_NONE;
    // In a format without dataset transactions the fields are created directly, so fields made
    // before a failure stay.
    try {
        for (const FieldSpec& field : fields)
            createField(u.layer, field);
    } catch (...) {
        if (transacted)
            GDALDatasetRollbackTransaction(u.ds);
        throw;
    }
    if (transacted && GDALDatasetCommitTransaction(u.ds) != OGRERR_NONE)
        throw MapError(map_errors::kWrite, gdalMessage(), QStringLiteral("GDAL"));
}

void GdalFeatureStore::rebuildSpatialIndex(const FeatureClassRef& ref) const {
    const Use u = use(ref, true);
    OGRLayerH layer = u.layer;
    const QString name = QString::fromUtf8(OGR_L_GetName(layer));
    // A shapefile's index is a separate file, rebuilt through OGR SQL by dropping it and then
    // creating it.
    if (ref.workspace == WorkspaceKind::ShapefileFolder) {
        // Dropping an index that is not there is not a failure.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        OGRLayerH dropped = GDALDatasetExecuteSQL(
            u.ds, ("DROP SPATIAL INDEX ON " + quoted(name)).toUtf8().constData(), nullptr, nullptr);
        if (dropped)
            GDALDatasetReleaseResultSet(u.ds, dropped);
        // The quiet handler is popped before the create, so executeSql still sees the create's
        // errors.
        CPLPopErrorHandler();
        executeSql(u.ds, "CREATE SPATIAL INDEX ON " + quoted(name));
        return;
    }
    // A GeoPackage index is checked and created with its SQL functions on the table and geometry
    // column; an index that already exists is kept, not rebuilt.
    const QString geometry = QString::fromUtf8(OGR_L_GetGeometryColumn(layer));
    // Single quotes are doubled inside a string literal, so a'b becomes 'a''b'.
    auto literal = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    };
    const QString args =
        QLatin1Char('(') + literal(name) + QLatin1Char(',') + literal(geometry) + QLatin1Char(')');
    OGRLayerH has = GDALDatasetExecuteSQL(
        u.ds, ("SELECT HasSpatialIndex" + args).toUtf8().constData(), nullptr, nullptr);
    bool present = false;
    if (has) {
        // The answer is the first column of the first row; no result or no row counts as no index.
        if (FeaturePtr f{OGR_L_GetNextFeature(has)})
            present = OGR_F_GetFieldAsInteger(f.get(), 0) == 1;
        GDALDatasetReleaseResultSet(u.ds, has);
    }
    if (!present)
        executeSql(u.ds, "SELECT CreateSpatialIndex" + args);
}

qint64 GdalFeatureStore::insert(const FeatureClassRef& ref,
                                const std::vector<NewFeature>& features) const {
    const Use u = use(ref, true);
    OGRLayerH layer = u.layer;
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    // This is the layer's declared type, to which each shape is forced.
    const OGRwkbGeometryType layerType = OGR_L_GetGeomType(layer);
    const int fieldCount = OGR_FD_GetFieldCount(defn);
    inTransaction(layer, [&] {
        for (const NewFeature& nf : features) {
            FeaturePtr f(OGR_F_Create(defn));
            // Values are set as text and converted by OGR to each field's type; indices past the
            // field count are ignored, e.g. with 4 attributes, index 5 is dropped and index 3
            // fills OGR field 2.
            for (const auto& [index, text] : nf.values) {
                // Index 0 is the shape field; attribute fields follow it.
                if (index >= 1 && index <= fieldCount)
                    OGR_F_SetFieldString(f.get(), index - 1, text.toUtf8().constData());
            }
            // The feature takes ownership of the converted geometry.
            OGR_F_SetGeometryDirectly(f.get(), toOgr(nf.shape, layerType).release());
            CPLErrorReset();
            if (OGR_L_CreateFeature(layer, f.get()) != OGRERR_NONE)
                throw MapError(map_errors::kWrite, gdalMessage(), QStringLiteral("GDAL"));
        }
    });
    // Every feature has been created once this line is reached, since any failure throws and rolls
    // back where transactions exist.
    return static_cast<qint64>(features.size());
}

std::vector<Feature>
GdalFeatureStore::features(const FeatureClassRef& ref,
                           const std::optional<std::vector<qint64>>& only) const {
    const Use u = use(ref, false);
    OGRLayerH layer = u.layer;
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    const int fieldCount = OGR_FD_GetFieldCount(defn);
    std::vector<Feature> out;
    OGR_L_ResetReading(layer);
    // `only` lists positions in reading order starting from 0, not feature ids; each feature's
    // position is searched for in it linearly.
    qint64 index = -1;
    while (FeaturePtr f{OGR_L_GetNextFeature(layer)}) {
        ++index;
        if (only && std::find(only->begin(), only->end(), index) == only->end())
            continue;
        // The leading empty value stands for the shape field, which keeps values aligned with
        // open()'s field list.
        Feature feature{fromOgr(OGR_F_GetGeometryRef(f.get())), {QVariant()}};
        for (int i = 0; i < fieldCount; ++i) {
            // Unset and null fields both give an invalid QVariant.
            if (!OGR_F_IsFieldSetAndNotNull(f.get(), i)) {
                feature.values.emplace_back();
                continue;
            }
            switch (OGR_Fld_GetType(OGR_FD_GetFieldDefn(defn, i))) {
            case OFTInteger:
                feature.values.emplace_back(OGR_F_GetFieldAsInteger(f.get(), i));
                break;
            case OFTInteger64:
                feature.values.emplace_back(
                    static_cast<qlonglong>(OGR_F_GetFieldAsInteger64(f.get(), i)));
                break;
            case OFTReal:
                feature.values.emplace_back(OGR_F_GetFieldAsDouble(f.get(), i));
                break;
            // Dates, binaries and the remaining kinds come back as OGR's string form.
            default:
                feature.values.emplace_back(QString::fromUtf8(OGR_F_GetFieldAsString(f.get(), i)));
                break;
            }
        }
        out.push_back(std::move(feature));
    }
    return out;
}

namespace {

// Measures shapes in one system: on the ellipsoid when it is geographic,
// in its plane otherwise.
class Measure {
public:
    // Without a system, or for a projected one, shapes are measured in the plane of their
    // coordinates.
    explicit Measure(OGRSpatialReferenceH srs) {
        if (srs && OSRIsGeographic(srs)) {
            m_geodesic = true;
            OGRErr err = OGRERR_NONE;
            m_a = OSRGetSemiMajor(srs, &err);
            const double inverse = OSRGetInvFlattening(srs, &err);
            // An inverse flattening of 0 denotes a sphere, so the flattening is set to 0 instead
            // of dividing by zero.
            m_f = inverse == 0 ? 0 : 1 / inverse;
        }
    }
    double area(const MapGeometry& g) const {
        return m_geodesic ? geodesicArea(g, m_a, m_f) : planarArea(g);
    }
    double length(const MapGeometry& g) const {
        return m_geodesic ? geodesicLength(g, m_a, m_f) : planarLength(g);
    }

private:
    bool m_geodesic = false;
    double m_a = 0;
    double m_f = 0;
};

struct TransformDestroyer {
    void operator()(void* h) const { OCTDestroyCoordinateTransformation(h); }
};

} // namespace

void GdalFeatureStore::calculate(const FeatureClassRef& ref, const FieldCalculation& calc,
                                 const SpatialReference& map) const {
    const Use u = use(ref, true);
    OGRLayerH layer = u.layer;
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    // Both field names are looked up in the layer; the source matters only when the value is
    // copied from a field.
    const int target = OGR_FD_GetFieldIndex(defn, calc.targetField.toUtf8().constData());
    const int source = OGR_FD_GetFieldIndex(defn, calc.sourceField.toUtf8().constData());
    if (target < 0 || (calc.base == CalculationBase::Field && source < 0))
        throw MapError(map_errors::kNotFound,
                       QStringLiteral("Field not found: ") +
                           (target < 0 ? calc.targetField : calc.sourceField),
                       QStringLiteral("GDAL"));
    // The layer's system is cloned so that its axis order can be set without altering the layer's
    // own.
    SrsPtr own(OGR_L_GetSpatialRef(layer) ? OSRClone(OGR_L_GetSpatialRef(layer)) : nullptr);
    if (own)
        OSRSetAxisMappingStrategy(own.get(), OAMS_TRADITIONAL_GIS_ORDER);
    SrsPtr mapSrs;
    std::unique_ptr<void, TransformDestroyer> toMap;
    // Projection applies only to shape measures, and a map definition that does not parse stops
    // the calculation. A layer with no system of its own gets no transform, and its coordinates
    // are measured as if they were already in the map's system.
    if (calc.projectToMap && calc.base != CalculationBase::Field) {
        mapSrs = srsFrom(map.definition);
        if (!mapSrs)
            throw MapError(map_errors::kProjection,
                           QStringLiteral("The map's coordinate system is not known"),
                           QStringLiteral("GDAL"));
        if (own)
            toMap.reset(OCTNewCoordinateTransformation(own.get(), mapSrs.get()));
    }
    // Shapes are measured in the map's system when projecting, otherwise in the layer's own
    // system.
    const Measure measure(mapSrs ? mapSrs.get() : own.get());
    inTransaction(layer, [&] {
        OGR_L_ResetReading(layer);
        while (FeaturePtr f{OGR_L_GetNextFeature(layer)}) {
            double base = 0;
            if (calc.base == CalculationBase::Field) {
                base = OGR_F_GetFieldAsDouble(f.get(), source);
            } else {
                OGRGeometryH shape = OGR_F_GetGeometryRef(f.get());
                const bool empty = !shape || OGR_G_IsEmpty(shape);
                if (empty) {
                    // Only the measure in the map's system marks missing shapes.
                    base = calc.projectToMap ? -1 : 0;
                } else {
                    // The shape is transformed on a clone because SetFeature writes the feature
                    // back, which would otherwise store the transformed coordinates.
                    GeometryPtr copy(OGR_G_Clone(shape));
                    if (toMap && OGR_G_Transform(copy.get(), toMap.get()) != OGRERR_NONE)
                        throw MapError(map_errors::kProjection, gdalMessage(),
                                       QStringLiteral("GDAL"));
                    const MapGeometry g = fromOgr(copy.get());
                    base = calc.base == CalculationBase::Area ? measure.area(g) : measure.length(g);
                }
            }
            // Every result is base ÷ divisor × multiplier; e.g. an area of 8093.712844 with
            // divisor 4046.856422 and multiplier 1 stores 2.
            OGR_F_SetFieldDouble(f.get(), target, (base / calc.divisor) * calc.multiplier);
            // Each feature is rewritten in turn; a failure rolls back the transaction where there
            // is one.
            if (OGR_L_SetFeature(layer, f.get()) != OGRERR_NONE)
                throw MapError(map_errors::kWrite, gdalMessage(), QStringLiteral("GDAL"));
        }
    });
}

QStringList GdalFeatureStore::featureClasses(const QString& geoPackage, GeometryType type) const {
    // The catalogue lists what the file holds now.
    close();
    // A fresh read-only handle is used and closed on return; Polyline matches both line and
    // multiline layers, since shapeTypeOf merges them.
    Dataset ds = openDataset(geoPackage, false);
    QStringList names;
    for (int i = 0; i < GDALDatasetGetLayerCount(ds.get()); ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(ds.get(), i);
        if (shapeTypeOf(OGR_L_GetGeomType(layer)) == type)
            names << QString::fromUtf8(OGR_L_GetName(layer));
    }
    return names;
}

SpatialReference spatialReferenceOf(const QString& definition) {
    SrsPtr srs = srsFrom(definition);
    // An unparsable definition gives the default reference.
    return srs ? referenceOf(srs.get()) : SpatialReference{};
}

double geodesicLength(const MapGeometry& g, double semiMajor, double flattening) {
    if (g.type != GeometryType::Polyline && g.type != GeometryType::Polygon)
        return 0;
    // Lengths come out in the units of the semi-major axis, metres for the usual ellipsoids, with
    // y taken as latitude and x as longitude.
    geod_geodesic geod{};
    geod_init(&geod, semiMajor, flattening);
    double total = 0;
    // Each part adds the distances between consecutive points, so a ring is closed only if its
    // last point repeats the first; e.g. 0°,0° to 1°,0° on WGS84 is about 111,319 m.
    for (const auto& part : g.parts)
        for (std::size_t i = 1; i < part.size(); ++i) {
            double s12 = 0;
            geod_inverse(&geod, part[i - 1].y, part[i - 1].x, part[i].y, part[i].x, &s12, nullptr,
                         nullptr);
            total += s12;
        }
    return total;
}

double geodesicArea(const MapGeometry& g, double semiMajor, double flattening) {
    if (g.type != GeometryType::Polygon)
        return 0;
    geod_geodesic geod{};
    geod_init(&geod, semiMajor, flattening);
    double total = 0;
    // Each ring is measured as a polygon of its own; geod_polygonarea signs the area by ring
    // direction, counter-clockwise positive, and the absolute value drops that sign before
    // summing.
    for (const auto& ring : g.parts) {
        std::vector<double> lats;
        std::vector<double> lons;
        for (const MapPoint& p : ring) {
            lats.push_back(p.y);
            lons.push_back(p.x);
        }
        double area = 0;
        geod_polygonarea(&geod, lats.data(), lons.data(), static_cast<int>(ring.size()), &area,
                         nullptr);
        total += std::abs(area);
    }
    return total;
}

} // namespace trekora::hosts
