/*
 * Writes the table's rows into a feature class the user picks and adds that class to the map as a
 * layer. Save_ToGeodatabase drives the sequence: it asks for the shape type, lets
 * Get_FeatureClassName pick the class, and has FeatureClass_Open add any visible column the class
 * lacks. It then builds the features through geodatabaseFeatures and inserts them in one call. The
 * visible columns are read twice in the same order, once as field definitions and once as row
 * values, and fieldIndex ties the k-th of each to a field of the opened class.
 */
#include "hosts/CArcMap.h"

#include "core/Settings.h"
#include "core/TextConventions.h"
#include "hosts/MapRows.h"
#include "io/IoContext.h"
#include "io/ShapefileExport.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

#include <algorithm>

namespace trekora::hosts {

namespace {

// A value outside the three enumerators falls through the switch and is treated as Polygon.
GeometryType shapeTypeOf(SaveShape shape) {
    switch (shape) {
    case SaveShape::Point:
        return GeometryType::Point;
    case SaveShape::Line:
        return GeometryType::Polyline;
    case SaveShape::Polygon:
        return GeometryType::Polygon;
    }
    return GeometryType::Polygon;
}

// The field definitions of the table's visible columns, in column order; a
// column the catalogue does not know is kept as text.
std::vector<FieldSpec> visibleFieldDefinitions(const GpsTable& table) {
    std::vector<FieldSpec> out;
    // The list comes as one semicolon-joined text for the current record type; each piece yields
    // one definition, in the same order rowValues meets the visible grid columns.
    const QStringList names =
        text::split(table.GetFieldList(table.currentRecordType(), true), QStringLiteral(";"));
    for (const QString& name : names) {
        const std::optional<FieldDef> def = catalogueEntry(name);
        const QString stored = def ? def->storedName : name;
        // Only a catalogue entry that is numeric makes a Double field; an unknown column or a
        // non-numeric entry makes a String field.
        out.push_back({stored, def && def->isNumeric() ? FieldType::Double : FieldType::String});
    }
    return out;
}

// The attribute values of row `r`: the k-th visible column goes to field
// fieldIndex[k]; a text that is not a number becomes "0" in a field that does
// not hold text.
std::vector<std::pair<int, QString>> rowValues(const GpsTable& table, int r,
                                               const std::vector<int>& fieldIndex,
                                               const FeatureClassInfo& fc) {
    std::vector<std::pair<int, QString>> values;
    const DataGrid& grid = table.grid();
    std::size_t k = 0;
    // Column 0 is never read, and a column of width 0 or less is skipped, so k advances only over
    // visible columns.
    for (int c = 1; c < grid.cols(); ++c) {
        if (grid.colWidth(c) <= 0)
            continue;
        // A k past the end of fieldIndex, or a field the class lacks (-1), drops that value
        // without shifting the columns after it.
        const int field = k < fieldIndex.size() ? fieldIndex[k] : -1;
        ++k;
        if (field < 0)
            continue;
        QString value = grid.text(r, c);
        // Example: "n/a" in a Double field is written as "0"; the same text in a String field is
        // kept as it is.
        if (fc.fields[static_cast<std::size_t>(field)].type != FieldType::String &&
            !text::isNumeric(value))
            value = QStringLiteral("0");
        values.emplace_back(field, value);
    }
    return values;
}

} // namespace

void CArcMap::Save_ToGeodatabase() {
    try {
        GpsTable& table = m_app.io().table;
        const QString shape = getFileInfo_UserShapeType(m_app.io(), QStringLiteral("geodatabase"),
                                                        table.currentRecordType())
                                  .toLower();
        // An empty answer means no shape type was chosen, and the save ends before anything is
        // opened.
        if (shape.isEmpty())
            return;
        QString name = QStringLiteral("gpsdata");
        QString path;
        // The name starts as gpsdata and the path as empty; both are overwritten only when the
        // user confirms a choice.
        if (!Get_FeatureClassName(name, path, shape))
            return;
        // A confirmed choice without a path is turned into an error so that the catch below
        // reports it.
        if (path.isEmpty())
            throw MapError(5, QStringLiteral("No Geodatabase Specified"),
                           QStringLiteral("Save_ToGeodatabase"));
        const std::vector<FieldSpec> definitions = visibleFieldDefinitions(table);
        // Busy is switched on here and must be switched off on each exit: the failed open below,
        // the normal end and the catch.
        m_app.setBusy(true);
        const std::optional<FeatureClassInfo> fc = FeatureClass_Open(path, name, definitions);
        if (!fc) {
            m_app.setBusy(false);
            return;
        }
        // findField gives the index in the opened class, which after FeatureClass_Open may include
        // fields it has just added.
        std::vector<int> fieldIndex;
        for (const FieldSpec& def : definitions)
            fieldIndex.push_back(fc->findField(def.name));
        qint64 count = 0;
        const std::vector<NewFeature> features = geodatabaseFeatures(shape, fieldIndex, *fc, count);
        // One transaction: a failure leaves the feature class as it was.
        m_map->insertFeatures(fc->ref, features);
        m_app.setMessage(QStringLiteral("Saved %1 shapes successfully to %2").arg(count).arg(name));
        // Area and length are filled in only when the track_area setting is exactly 1; the class
        // is opened again so the new features are seen.
        if (Settings::get(QStringLiteral("fields"), QStringLiteral("track_area"),
                          QStringLiteral("0")) == QLatin1String("1"))
            Calculate_AreaLength(m_map->openFeatureClass(fc->ref));
        Add_Layer({name, fc->ref, QString()}, *fc);
        m_app.setBusy(false);
    } catch (const MapError& e) {
        m_app.setBusy(false);
        report(e, ErrorForm::GeneratedBy, QStringLiteral("CArcMap.Save_ToGeodatabase"));
    }
}

// The features of the row range with their attributes; `count` is how many.
std::vector<NewFeature> CArcMap::geodatabaseFeatures(const QString& shapeName,
                                                     const std::vector<int>& fieldIndex,
                                                     const FeatureClassInfo& fc, qint64& count) {
    const GpsTable& table = m_app.io().table;
    const SaveShape shape = saveShapeOf(shapeName);
    // word appears only in the progress texts for lines and polygons; point saves report once per
    // feature in the loop below instead.
    const QString word =
        shape == SaveShape::Line ? QStringLiteral(" to Line ") : QStringLiteral(" to Polygon ");
    const std::vector<RowShape> shapes =
        tableShapes(table, shape, ShortShapes::Drop, [&](int, int processed, int done) {
            if (shape != SaveShape::Point)
                m_app.setMessage(QStringLiteral("Converting Point %1").arg(processed) + word +
                                 QString::number(done + 1));
        });
    std::vector<NewFeature> features;
    features.reserve(shapes.size());
    for (const RowShape& s : shapes) {
        // Each feature takes its attributes from the single row tableShapes names as its attribute
        // row.
        features.push_back({s.geometry, rowValues(table, s.attributeRow, fieldIndex, fc)});
        if (shape == SaveShape::Point)
            m_app.setMessage(QStringLiteral("Saving point ") + QString::number(features.size()));
    }
    // The status reports the shapes actually written (a dropped short last
    // segment is not counted).
    count = static_cast<qint64>(features.size());
    return features;
}

bool CArcMap::Get_FeatureClassName(QString& name, QString& path, const QString& shape) {
    try {
        // path goes in as the chooser's starting place and is replaced on a confirmed choice; on
        // cancel both outputs stay as they were.
        const std::optional<CatalogueChoice> choice = m_map->chooseFeatureClass(
            QStringLiteral("Save To Existing Feature Class"), QStringLiteral("Save"),
            shapeTypeOf(saveShapeOf(shape)), path);
        if (!choice)
            return false;
        name = choice->name;
        path = choice->path;
        return true;
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.Get_FeatureClassName"));
        return false;
    }
}

std::optional<FeatureClassInfo>
CArcMap::FeatureClass_Open(const QString& path, const QString& name,
                           const std::vector<FieldSpec>& definitions) {
    try {
        // The path is always opened as a GeoPackage workspace.
        const FeatureClassRef ref{WorkspaceKind::GeoPackage, path, name};
        const FeatureClassInfo fc = m_map->openFeatureClass(ref);
        std::vector<FieldSpec> missing;
        // Names are compared case-insensitively against the missing list, so two definitions
        // differing only in case, such as Elev and elev, add one field.
        for (const FieldSpec& def : definitions)
            if (fc.findField(def.name) < 0 &&
                std::none_of(missing.begin(), missing.end(), [&](const FieldSpec& f) {
                    return f.name.compare(def.name, Qt::CaseInsensitive) == 0;
                }))
                missing.push_back(def);
        if (missing.empty())
            return fc;
        // After adding, the class is opened again so that the returned field list and its indices
        // include the new fields.
        m_map->addFields(ref, missing);
        return m_map->openFeatureClass(ref);
    } catch (const MapError& e) {
        report(e, ErrorForm::GeneratedBy, QStringLiteral("CArcMap.FeatureClass_Open"));
        return std::nullopt;
    }
}

} // namespace trekora::hosts
