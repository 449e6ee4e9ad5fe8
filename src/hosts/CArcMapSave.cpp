/*
 * Saves the current GPS table to the map host, either as graphics drawn on the map or as a
 * shapefile that is opened as a feature class, indexed and added as a layer. Save_ToShapefile
 * drives the shapefile path. It may first call Calculate_AreaLength, which picks a coordinate
 * system and then fills acre, metre and mile fields through Calculate_Area and Calculate_Length;
 * each of those adds its fields before calculating them. Every map call can throw MapError, and
 * each step catches it and reports it under its own procedure name instead of passing it on.
 */
#include "hosts/CArcMap.h"

#include "core/Settings.h"
#include "core/TextConventions.h"
#include "hosts/MapRows.h"
#include "io/IoContext.h"
#include "table/GpsTable.h"

#include <QFileInfo>

namespace trekora::hosts {

namespace {

// Area and length fields are written only when the setting holds exactly "1"; a missing setting
// reads as "0".
bool lengthAndAreaWanted() {
    return Settings::get(QStringLiteral("fields"), QStringLiteral("track_area"),
                         QStringLiteral("0")) == QLatin1String("1");
}

// Every measure field is a double with the same size figures, so the area and length columns match
// one another.
FieldSpec measureField(const QString& name) {
    return {name, FieldType::Double, 0, 15, 3};
}

// The factor as the calculator's expression text carries it: the general
// text form of the number, read back.
double asExpressionText(double value) {
    return text::val(text::numberText(value));
}

// Adds the field unless the class has it; returns the class as it is now.
void ensureField(MapHost& map, FeatureClassInfo& fc, const QString& name) {
    // A field already present is left as it is, so a repeated save reuses the columns of the
    // earlier one.
    if (fc.findField(name) >= 0)
        return;
    const FieldSpec field = measureField(name);
    map.addField(fc.ref, field);
    // Recording the new field in the copy keeps later lookups on this copy in step with the class
    // on disk.
    fc.fields.push_back(field);
}

} // namespace

void CArcMap::Save_ToGraphics(const QString& shapeName) {
    try {
        // Any shape other than Point or Line is treated as a polygon below, both in the progress
        // text and in the graphic kind.
        const SaveShape shape = saveShapeOf(shapeName.toLower());
        const QString suffix = shape == SaveShape::Point  ? QStringLiteral(" to Point Graphic")
                               : shape == SaveShape::Line ? QStringLiteral(" to Line Graphic")
                                                          : QStringLiteral(" to Polygon Graphic");
        const GpsTable& table = m_app.io().table;
        const std::vector<RowShape> shapes =
            tableShapes(table, shape, ShortShapes::CarryOn, [&](int row, int, int) {
                m_app.setMessage(QStringLiteral("Converting Point Record ") + QString::number(row) +
                                 suffix);
                if (shape == SaveShape::Point)
                    letEventsRun();
            });
        if (shape == SaveShape::Point) {
            // Points go in with one call, lines and polygons one by one.
            std::vector<Graphic> markers;
            // Points are collected first because they go to the map in a single batch call.
            markers.reserve(shapes.size());
            for (const RowShape& s : shapes)
                markers.push_back({GraphicKind::Marker, s.geometry, {}, 0});
            m_map->addGraphics(QString(), markers);
        } else {
            const GraphicKind kind =
                shape == SaveShape::Line ? GraphicKind::Line : GraphicKind::Polygon;
            for (const RowShape& s : shapes)
                m_map->addGraphic(QString(), {kind, s.geometry, {}, 0});
        }
        // One refresh follows after all graphics are in, rather than one per graphic.
        m_map->refreshGraphics(std::nullopt);
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.Save_ToGraphics"));
    }
}

void CArcMap::Save_ToShapefile(const QString& path) {
    try {
        // The path is split into the folder, which becomes the workspace, and the file name, which
        // names the class in it.
        const QFileInfo file(path);
        const FeatureClassRef ref{WorkspaceKind::ShapefileFolder, file.absolutePath(),
                                  file.fileName()};
        const FeatureClassInfo fc = m_map->openFeatureClass(ref);
        const LayerSpec layer{fc.aliasName, ref, QString()};
        // Fields are calculated before the index is rebuilt and the layer is added; a MapError at
        // any step skips the steps after it.
        if (lengthAndAreaWanted())
            Calculate_AreaLength(fc);
        Add_SpatialIndex(ref);
        Add_Layer(layer, fc);
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.Save_ToShapefile"));
    }
}

void CArcMap::Add_SpatialIndex(const FeatureClassRef& ref) {
    m_map->rebuildSpatialIndex(ref, kSpatialIndexName);
}

void CArcMap::Add_Layer(const LayerSpec& spec, const FeatureClassInfo& fc) {
    try {
        // A layer of the same name, compared without regard to case, is redrawn instead of being
        // added a second time.
        for (const LayerInfo& existing : m_map->layers())
            if (existing.name.compare(spec.name, Qt::CaseInsensitive) == 0) {
                m_map->redrawLayer(existing.name);
                return;
            }
        LayerSpec layer = spec;
        // When the class has a field named filename, that field becomes the layer's hotlink field.
        if (fc.findField(QStringLiteral("filename")) >= 0)
            layer.hotlinkField = QStringLiteral("filename");
        m_map->addLayer(layer);
    } catch (const MapError& e) {
        report(e, ErrorForm::GeneratedBy, QStringLiteral("CArcMap.Add_Layer"));
    }
}

void CArcMap::Calculate_AreaLength(const FeatureClassInfo& fc) {
    // Only polygons and polylines are measured; points and other shapes leave the class untouched.
    if (fc.shapeType != GeometryType::Polygon && fc.shapeType != GeometryType::Polyline)
        return;
    bool useMap = false;
    SpatialReference system = fc.spatialReference;
    try {
        // The class's own system counts only with a nonzero factory code other than 104000 and a
        // known kind; referenceOf leaves the code at 0 when it finds no EPSG code.
        const bool ownUsable = system.factoryCode != 0 && system.factoryCode != 104000 &&
                               system.kind != SpatialReferenceKind::Unknown &&
                               system.kind != SpatialReferenceKind::None;
        if (!ownUsable) {
            // Otherwise the map's system is used, and useMap tells the calculations to project
            // each shape into it first; without a map system nothing is calculated.
            system = m_map->mapSpatialReference();
            if (!system.isSet() || system.factoryCode == 0) {
                m_app.tell(QStringLiteral("Please set the Dataframe projection properties") +
                               QStringLiteral("\r\n") +
                               QStringLiteral("Cannot calculate area and distance values "
                                              "without projection information."),
                           QStringLiteral("Dataframe Projection Not Set"), Buttons::Ok,
                           Icon::Critical);
                return;
            }
            useMap = true;
        }
    } catch (const MapError& e) {
        report(e, ErrorForm::Short, QString());
        return;
    }
    // A geographic system is measured on the ellipsoid, in metres.
    double metresPerUnit = 1;
    // A projected system whose unit size is unknown is left unmeasured, with no message.
    if (system.kind == SpatialReferenceKind::Projected) {
        if (!system.metresPerUnit)
            return;
        metresPerUnit = *system.metresPerUnit;
    }
    FeatureClassInfo target = fc;
    // Polygons get area fields and then perimeter fields, polylines only length fields; each part
    // runs in its own try, so a failed area calculation still lets the length be written.
    if (fc.shapeType == GeometryType::Polygon) {
        try {
            Calculate_Area(target, useMap, metresPerUnit);
        } catch (const MapError& e) {
            report(e, ErrorForm::Short, QString());
        }
    }
    try {
        Calculate_Length(target, useMap, metresPerUnit);
    } catch (const MapError& e) {
        report(e, ErrorForm::Short, QString());
    }
}

void CArcMap::Calculate_Area(const FeatureClassInfo& fc, bool useMap, double metresPerUnit) {
    FeatureClassInfo target = fc;
    ensureField(*m_map, target, QStringLiteral("Acres"));
    ensureField(*m_map, target, QStringLiteral("Area_mtr"));
    // Acres = area × metresPerUnit² ÷ 4046.856422 square metres per acre; e.g. 10,000 square units
    // in a metre-based system give about 2.471 acres.
    m_map->calculateField(target.ref,
                          {QStringLiteral("Acres"), CalculationBase::Area, QString(), useMap,
                           asExpressionText(metresPerUnit * metresPerUnit), 4046.856422});
    // Area_mtr is derived from Acres, not from the shape: 2.471 acres ÷ 0.0002471044 gives about
    // 10,000 square metres.
    m_map->calculateField(target.ref, {QStringLiteral("Area_mtr"), CalculationBase::Field,
                                       QStringLiteral("Acres"), false, 1, 0.0002471044});
}

void CArcMap::Calculate_Length(const FeatureClassInfo& fc, bool useMap, double metresPerUnit) {
    const bool polygon = fc.shapeType == GeometryType::Polygon;
    // Polygon classes get perimeter field names, and line classes get length field names.
    const QString miles = polygon ? QStringLiteral("Perim_mil") : QStringLiteral("Length_mil");
    const QString metres = polygon ? QStringLiteral("Perim_mtr") : QStringLiteral("Length_mtr");
    FeatureClassInfo target = fc;
    ensureField(*m_map, target, miles);
    ensureField(*m_map, target, metres);
    // Miles = length × metresPerUnit × 0.000621371; e.g. a 5,000-unit line at 0.3048 metres per
    // unit is 1,524 m, about 0.947 miles.
    m_map->calculateField(target.ref, {miles, CalculationBase::Length, QString(), useMap,
                                       asExpressionText(metresPerUnit) * 0.000621371, 1});
    // Metres are computed from the mile field × 1609.344, so the two columns agree: 0.947 miles
    // gives about 1,524 m.
    m_map->calculateField(target.ref, {metres, CalculationBase::Field, miles, false, 1609.344, 1});
}

} // namespace trekora::hosts
