#pragma once

#include "hosts/MapGeometry.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// Spatial references, feature classes, their fields and features, and the
// layers of the map, as the bridge and the map host exchange them.
namespace trekora::hosts {

enum class SpatialReferenceKind {
    None,       // the map or layer has no coordinate system
    Unknown,    // a system the host cannot name ("Unknown")
    Geographic, // longitude/latitude in degrees
    Projected,  // planar, in a linear unit
};

struct SpatialReference {
    SpatialReferenceKind kind = SpatialReferenceKind::None;
    QString name;        // "WGS 1984", "NAD 1983 UTM Zone 15N", ...; "Unknown" for Unknown
    int factoryCode = 0; // EPSG code; 0 when it has none (104000: an assumed geographic system)
    QString definition;  // WKT or PROJ text the host can project with
    // Metres per linear unit of a projected system; nothing otherwise.
    std::optional<double> metresPerUnit;

    bool isSet() const {
        return kind != SpatialReferenceKind::None && kind != SpatialReferenceKind::Unknown;
    }
};

// Field types, numbered as the map's field types (3 double, 4 string ...).
enum class FieldType : int {
    SmallInteger = 0,
    Integer = 1,
    Single = 2,
    Double = 3,
    String = 4,
    Date = 5,
    ObjectId = 6,
    Geometry = 7,
    Blob = 8,
};

struct FieldSpec {
    QString name;
    FieldType type = FieldType::String;
    int length = 0;    // 0: the host's default
    int precision = 0; // 0: the host's default
    int scale = 0;
    // Shape and blob fields hold objects, not values: a load skips them.
    bool holdsObject() const { return type == FieldType::Geometry || type == FieldType::Blob; }
};

enum class WorkspaceKind {
    ShapefileFolder, // a folder of shapefiles; the class name is the file name with .shp
    GeoPackage,      // a .gpkg file; the class name is its table name
};

// Names a feature class: its workspace and its name in it.
struct FeatureClassRef {
    WorkspaceKind workspace = WorkspaceKind::ShapefileFolder;
    QString path; // the folder or the .gpkg file
    QString name;
    friend bool operator==(const FeatureClassRef&, const FeatureClassRef&) = default;
};

struct FeatureClassInfo {
    FeatureClassRef ref;
    QString aliasName; // a shapefile's base name, a table's name
    GeometryType shapeType = GeometryType::Null;
    QString shapeField;
    std::vector<FieldSpec> fields; // in field index order, the shape field included
    qint64 featureCount = 0;
    SpatialReference spatialReference;

    // The index of the field named `name` (case ignored), or -1.
    int findField(const QString& name) const;
};

// One feature: its shape and its values in field index order (the shape
// field's value is left null).
struct Feature {
    MapGeometry shape;
    std::vector<QVariant> values;
};

// A layer of the focus map.
struct LayerInfo {
    QString name;
    bool isFeatureLayer = false;
    FeatureClassRef featureClass; // feature layers only
    QString hotlinkField;         // empty: no hot-link
};

// A feature layer to add to the focus map.
struct LayerSpec {
    QString name;
    FeatureClassRef featureClass;
    // The field whose value names the file the identify tool opens; empty
    // for none.
    QString hotlinkField;
};

// What the field calculator stores in a field for every feature:
// value = (base / divisor) * multiplier, where base is the feature's area or
// length (or another field's value). The area and length are measured in the
// feature class's own system, or, with projectToMap, after projecting the
// shape into the focus map's system; a null or empty shape measures -1 there.
// In a geographic system the host measures on the ellipsoid (metres, square
// metres), otherwise in the plane of the system's units.
enum class CalculationBase { Area, Length, Field };
struct FieldCalculation {
    QString targetField;
    CalculationBase base = CalculationBase::Area;
    QString sourceField; // CalculationBase::Field
    bool projectToMap = false;
    double multiplier = 1;
    double divisor = 1;
};

// Features written into a feature class in one go: each with its shape and
// its values by field index (unset fields stay null). Texts are converted to
// the field's type by the host.
struct NewFeature {
    MapGeometry shape;
    std::vector<std::pair<int, QString>> values;
};

// What the catalogue dialog returns: the chosen workspace and feature class.
struct CatalogueChoice {
    QString path; // the workspace (a .gpkg file)
    QString name; // the feature class in it
};

} // namespace trekora::hosts
