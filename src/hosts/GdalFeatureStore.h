#pragma once

#include "hosts/MapLayers.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Feature classes in shapefile folders and GeoPackages, read and written
// through GDAL. The map hosts hand their feature-class operations to it, so
// the program's own map and the QGIS host store features the same way.
// Every failure throws a MapError with GDAL's message.
namespace trekora::hosts {

class GdalFeatureStore {
public:
    GdalFeatureStore();
    ~GdalFeatureStore();
    GdalFeatureStore(const GdalFeatureStore&) = delete;
    GdalFeatureStore& operator=(const GdalFeatureStore&) = delete;
    // Closes the GeoPackage kept open between calls (opening one costs more
    // than most calls); the next call opens it again.
    void close() const;

    FeatureClassInfo open(const FeatureClassRef& ref) const;
    // Adds a field (a double or a text field; precision and scale when set).
    void addField(const FeatureClassRef& ref, const FieldSpec& field) const;
    // Adds several fields in one transaction where the format has them.
    void addFields(const FeatureClassRef& ref, const std::vector<FieldSpec>& fields) const;
    // A shapefile gets a new .qix; a GeoPackage table its R-tree when it has
    // none (it keeps the one it has: it is kept up to date by triggers).
    void rebuildSpatialIndex(const FeatureClassRef& ref) const;
    // Appends the features in one transaction; on failure nothing is added
    // (for a GeoPackage; a shapefile folder has no transactions).
    qint64 insert(const FeatureClassRef& ref, const std::vector<NewFeature>& features) const;
    // Every feature, or those whose index (0-based, in reading order) is in
    // `only`.
    std::vector<Feature> features(const FeatureClassRef& ref,
                                  const std::optional<std::vector<qint64>>& only = {}) const;
    // Fills the target field of every feature in one transaction. `map` is
    // the focus map's system, for calculations that measure there.
    void calculate(const FeatureClassRef& ref, const FieldCalculation& calculation,
                   const SpatialReference& map) const;
    // The feature classes of a GeoPackage whose shape type is `type`.
    QStringList featureClasses(const QString& geoPackage, GeometryType type) const;

private:
    struct Kept;
    struct Use;
    Use use(const FeatureClassRef& ref, bool update) const;
    mutable std::unique_ptr<Kept> m_kept;
};

// The spatial reference of a WKT or PROJ text (kind None for an empty one).
SpatialReference spatialReferenceOf(const QString& definition);

// Geodesic measures on the ellipsoid of a geographic system (longitude x,
// latitude y in degrees): length in metres, area in square metres.
double geodesicLength(const MapGeometry& g, double semiMajor, double flattening);
double geodesicArea(const MapGeometry& g, double semiMajor, double flattening);

} // namespace trekora::hosts
