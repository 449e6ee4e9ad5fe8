/*
 * Brings map content into the GPS table: selected graphics through Load_Graphics, and the features
 * of one chosen layer through Load_Layer. Load_Layer finds the layer with Get_Layer and reads the
 * receiver's waypoint and track limits with Get_GarminCapabilities. It reads the features once,
 * lets confirmLimits warn or simplify through Generalize_Shapes, and hands features and shapes to
 * loadLayerRows. Both loads clear the table first and add one row per vertex (one per feature for
 * Point shapes) through a semicolon-joined column map. They stop at the first row the table
 * refuses, and projectTable runs only when every row went in.
 */
#include "hosts/CArcMap.h"

#include "core/TextConventions.h"
#include "hosts/GpsLimits.h"
#include "io/FieldMapping.h"
#include "io/IoContext.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <set>

namespace trekora::hosts {

namespace {

// Appended after a blank line to both limit warnings in confirmLimits.
const QString kLimitsNote =
    QStringLiteral("Note: The Waypoint/Track limit is based on the GPS currently connected.  "
                   "If no GPS found it ") +
    QStringLiteral("assumes 500 waypoint and 10000 track limit.  If the limits for your model "
                   "are erroneous you may ") +
    QStringLiteral("edit them in the following text file: [installdir]\\trekora\\gpslimits");

bool loadableType(GeometryType type) {
    // Only geometry types whose numeric code is in this set can be loaded; Load_Graphics shows any
    // other code to the user.
    static const std::set<int> kCodes = {1, 2, 3, 4, 6, 9, 11, 18, 19, 20};
    return kCodes.count(static_cast<int>(type)) > 0;
}

QString columnMap(const GpsTable& table, const QStringList& names) {
    QStringList columns;
    // Each name becomes its column index, so the result lists columns in the same order as the
    // values addRow will receive.
    for (const QString& name : names)
        columns << QString::number(table.FindColumn(name));
    return columns.join(QLatin1Char(';'));
}

// Adds one row of already split values; false when the table refuses it.
bool addRow(GpsTable& table, const QStringList& values, const QString& columns) {
    // The views point into values, which stays alive for the whole call.
    const QList<QStringView> views(values.begin(), values.end());
    return table.AddRecordValues(views, columns);
}

// Clears the table, shows it and switches it to `recordType`.
void startTable(GpsTable& table, const QString& recordType) {
    table.ResetTable();
    table.host().showTableArea();
    table.setCurrentRecordType(recordType);
    table.SetTableType(recordType);
}

QString valueText(const QVariant& v) {
    // A null value becomes an empty cell; floating values go through numberText rather than
    // QVariant's own text.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return text::numberText(v.toDouble());
    return v.toString();
}

double diagonal(const std::vector<MapGeometry>& shapes) {
    // Returns the longest bounding-box diagonal among non-empty shapes, or 0 when there are none;
    // a 3 by 4 envelope gives 5. Generalize_Shapes uses it as the bound on its offset.
    double d = 0;
    for (const MapGeometry& s : shapes)
        if (!s.isEmpty()) {
            const MapEnvelope e = s.bounds();
            d = std::max(d, std::hypot(e.width(), e.height()));
        }
    return d;
}

} // namespace

void CArcMap::Load_Graphics() {
    try {
        const std::vector<Graphic> selected = m_map->selectedGraphics();
        // With nothing selected, front() below would have no element, so the user is told and the
        // load ends here.
        if (selected.empty()) {
            m_app.tell(QStringLiteral("No graphics selected.  Select a graphic and try again."),
                       QString());
            return;
        }
        std::vector<MapGeometry> geometries;
        for (const Graphic& g : selected)
            geometries.push_back(elementGeometry(g));
        // The first graphic fixes the type; every other graphic must match it, or nothing is
        // loaded.
        const GeometryType type = geometries.front().type;
        if (!loadableType(type)) {
            m_app.tell(QStringLiteral("Incompatible Geometry Type: ") +
                           QString::number(static_cast<int>(type)),
                       QString());
            return;
        }
        int count = 0;
        for (const MapGeometry& g : geometries) {
            if (g.type != type) {
                m_app.tell(
                    QStringLiteral("All selected graphics must be of the same Geometry Type"),
                    QString());
                return;
            }
            m_app.setMessage(QStringLiteral("Reading Graphics: ") + QString::number(++count));
        }
        GpsTable& table = m_app.io().table;
        // Point graphics fill a waypoint table; every other type fills a track table.
        startTable(table, type == GeometryType::Point ? RecordType::Waypoint : RecordType::Track);
        const QString columns = columnMap(
            table, {QStringLiteral("type"), QStringLiteral("ident"), QStringLiteral("x_proj"),
                    QStringLiteral("y_proj"), QStringLiteral("new_seg")});
        // ident numbers rows from 1 across all graphics, not per graphic: a line of 3 vertices
        // followed by one of 2 gets idents 1 to 5.
        int ident = 1;
        bool complete = true;
        for (const MapGeometry& g : geometries) {
            const std::vector<MapPoint> points = g.points();
            for (std::size_t v = 0; v < points.size() && complete; ++v) {
                QStringList row{type == GeometryType::Point ? QStringLiteral("WAYPOINT")
                                                            : QStringLiteral("TRACK"),
                                QString::number(ident++), text::numberText(points[v].x),
                                text::numberText(points[v].y)};
                // new_seg is True only on the first vertex of each graphic, marking where that
                // graphic's vertices begin.
                if (type != GeometryType::Point)
                    row << (v == 0 ? QStringLiteral("True") : QStringLiteral("False"));
                // A refused row sets complete to false, which ends both loops; the rows already
                // added stay in the table.
                complete = addRow(table, row, columns);
                // A point graphic gives one row, taken from its first vertex.
                if (type == GeometryType::Point)
                    break;
            }
            if (!complete)
                break;
        }
        // The table is reported as changed even after a partial load.
        m_app.tableChanged();
        // A full table keeps the rows it took with their map coordinates only.
        if (complete && m_app.io().projectTable)
            m_app.io().projectTable(false);
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.Load_Graphics"));
    }
}

std::optional<LayerInfo> CArcMap::Get_Layer() {
    try {
        const std::optional<LayerInfo> layer = m_map->selectedLayer();
        // Both checks throw into the catch below, so the same report path shows the message and
        // nullopt is returned.
        if (!layer)
            throw MapError(5,
                           QStringLiteral("Please select a single layer in the Active Data Frame "
                                          "and try again"));
        if (!layer->isFeatureLayer)
            throw MapError(5, QStringLiteral("Please select a Layer in the Active Data Frame and "
                                             "try again"));
        return layer;
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.Get_Layer"));
        return std::nullopt;
    }
}

CArcMap::Limits CArcMap::Get_GarminCapabilities(const QString& model) {
    Limits limits;
    // Without a configured or existing limits file, the default Limits are returned and no error
    // is reported.
    if (m_limitsFile.isEmpty() || !QFile::exists(m_limitsFile))
        return limits;
    QFile file(m_limitsFile);
    // The file is a few lines; a huge one is not a limits file.
    constexpr qint64 kMostBytes = 1 << 20;
    std::optional<ReceiverLimits> read;
    // A file that fails to open or exceeds 1 MiB is reported as an access error.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMostBytes) {
        read = parseGpsLimits(QString::fromLatin1(file.readAll()), model);
        // A file that yields no entry for this model is reported as a type mismatch.
        if (!read) {
            report(MapError(13, QStringLiteral("Type mismatch"), QStringLiteral("trekora")),
                   ErrorForm::GeneratedBy, QStringLiteral("CArcMap.Get_GarminCapabilities"));
            // A waypoint limit of -1 tells Load_Layer to stop without loading.
            return {-1, -1};
        }
        return {read->waypoints, read->tracks};
    }
    report(MapError(75, QStringLiteral("Path/File access error"), QStringLiteral("trekora")),
           ErrorForm::GeneratedBy, QStringLiteral("CArcMap.Get_GarminCapabilities"));
    return {-1, -1};
}

void CArcMap::Load_Layer() {
    // Busy and the message are set before the try and cleared after the catch, so every path, a
    // reported error included, ends unbusy.
    m_app.setBusy(true);
    m_app.setMessage(QStringLiteral("Counting Vertices ..."));
    try {
        if (const std::optional<LayerInfo> layer = Get_Layer()) {
            const FeatureClassInfo fc = m_map->openFeatureClass(layer->featureClass);
            const QString model = receiverModel(m_app.productDescription());
            const Limits limits = Get_GarminCapabilities(model);
            // A waypoint limit of -1 marks a limits file that could not be used; the load then
            // ends after that error's report.
            if (limits.waypoints != -1) {
                // With any feature selected, only the selection is loaded; with none selected, the
                // whole layer is loaded.
                const bool selectedOnly = m_map->selectionCount(*layer) >= 1;
                std::vector<MapGeometry> shapes;
                qint64 total = 0;
                // One read serves the count and the rows: a layer is walked
                // once, not twice.
                const std::vector<Feature> features = m_map->features(*layer, selectedOnly);
                for (const Feature& f : features) {
                    // A Point class counts one per feature; other classes count their vertices,
                    // and that total is what gets compared with the limits.
                    total += fc.shapeType == GeometryType::Point ? 1 : f.shape.pointCount();
                    shapes.push_back(f.shape);
                }
                if (confirmLimits(fc.shapeType, total, model, limits, shapes))
                    loadLayerRows(fc, features, shapes);
            }
        }
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.Load_Layer"));
    }
    m_app.setBusy(false);
    m_app.setMessage(QString());
}

// Asks about loads beyond the receiver's limits; false ends the load. After
// "Yes, simplify" `shapes` holds the simplified shapes, also drawn on the map.
bool CArcMap::confirmLimits(GeometryType shapeType, qint64 total, const QString& model,
                            const Limits& limits, std::vector<MapGeometry>& shapes) {
    // Multipoint counts as points here, so its vertex total is checked against the waypoint limit,
    // never the track limit.
    const bool points = shapeType == GeometryType::Point || shapeType == GeometryType::Multipoint;
    if (points && total > limits.waypoints) {
        const QString text =
            QStringLiteral(
                "Number of points from Feature Layer (%1) exceeds the Waypoint limit of ")
                .arg(total) +
            QStringLiteral("your current GPS (%1 - %2).  Continue loading points?")
                .arg(model, text::numberText(limits.waypoints)) +
            QStringLiteral("\r\n\r\n") + kLimitsNote;
        // For points the only choices are to load all or nothing; no simplification is offered.
        return m_app.tell(text, QStringLiteral("Too Many Points"), Buttons::YesNo) == Answer::Yes;
    }
    // Points within the waypoint limit, and other shapes within the track limit, load without
    // asking.
    if (points || total <= limits.tracks)
        return true;
    const QString text =
        QStringLiteral("Number of vertices from Feature Layer (%1) exceeds the Track limit of ")
            .arg(total) +
        QStringLiteral("your current GPS (%1 - %2).  Would you like the shapes simplified ")
            .arg(model, text::numberText(limits.tracks)) +
        QStringLiteral("before upload?  YES to simplify, NO to load all points.") +
        QStringLiteral("\r\n\r\n") + kLimitsNote;
    const Answer answer =
        m_app.tell(text, QStringLiteral("Too Many Vertices"), Buttons::YesNoCancel);
    if (answer == Answer::Cancel)
        return false;
    // No loads every vertex unchanged.
    if (answer != Answer::Yes)
        return true;
    std::vector<MapGeometry> simplified =
        Generalize_Shapes(shapes, static_cast<qint64>(limits.tracks));
    // Generalize_Shapes returns an empty list after an error, so a size mismatch ends the load
    // rather than pairing features with the wrong shapes.
    if (simplified.size() != shapes.size())
        return false;
    shapes = std::move(simplified);
    const GraphicKind kind =
        shapeType == GeometryType::Polyline ? GraphicKind::Line : GraphicKind::Polygon;
    for (const MapGeometry& s : shapes) {
        // Each simplified shape is also drawn as a graphic, and the whole graphics view is
        // refreshed after each one.
        m_map->addGraphic(QString(), {kind, s, {}, 0});
        m_map->refreshGraphics(std::nullopt);
    }
    return true;
}

void CArcMap::loadLayerRows(const FeatureClassInfo& fc, const std::vector<Feature>& features,
                            const std::vector<MapGeometry>& shapes) {
    const bool points =
        fc.shapeType == GeometryType::Point || fc.shapeType == GeometryType::Multipoint;
    const QString recordType = points ? RecordType::Waypoint : RecordType::Track;
    GpsTable& table = m_app.io().table;
    // The table is cleared before the field mapping is asked for, so a cancelled mapping leaves it
    // empty.
    startTable(table, recordType);

    m_app.setMessage(QStringLiteral("Getting the Field Index"));
    QStringList names;
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < fc.fields.size(); ++i)
        if (!fc.fields[i].holdsObject()) {
            names << fc.fields[i].name;
            indices.push_back(i);
        }
    QString nameList = names.join(QLatin1Char(';'));
    // The user maps the kept field names to table columns; mapping.columns lists those columns in
    // the same order as the names.
    const MappingResult mapping = get_Required_Fields(nameList, QStringLiteral("fclass"),
                                                      recordType, table, m_app.io().chooser);
    if (mapping.cancelled())
        return;
    // The order y, x, type, new_seg must match the order each row appends its values below, with y
    // before x.
    QStringList tail{QStringLiteral("y_proj"), QStringLiteral("x_proj"), QStringLiteral("type")};
    if (!points)
        tail << QStringLiteral("new_seg");
    const QString columns = mapping.columns + QLatin1Char(';') + columnMap(table, tail);

    const QString typeText = recordType.toUpper();
    bool complete = true;
    // The loop stops at the shorter of features and shapes, and at the first refused row.
    for (std::size_t k = 0; k < features.size() && k < shapes.size() && complete; ++k) {
        QStringList values;
        // A feature with fewer values than fields gets empty cells for the rest.
        for (std::size_t i : indices)
            values << (i < features[k].values.size() ? valueText(features[k].values[i])
                                                     : QString());
        const std::vector<MapPoint> vertices = shapes[k].points();
        for (std::size_t v = 0; v < vertices.size() && complete; ++v) {
            // Every vertex row repeats the feature's attribute values.
            QStringList row = values;
            row << text::numberText(vertices[v].y) << text::numberText(vertices[v].x) << typeText;
            if (!points)
                row << (v == 0 ? QStringLiteral("True") : QStringLiteral("False"));
            complete = addRow(table, row, columns);
            // Events run after each row so the interface keeps responding during long loads.
            letEventsRun();
            // Only Point gives one row per feature; a Multipoint feature gives one row per vertex.
            if (fc.shapeType == GeometryType::Point)
                break;
        }
    }
    m_app.tableChanged();
    if (complete && m_app.io().projectTable)
        m_app.io().projectTable(false);
}

// shapes is taken by value, so the caller's list stays unchanged until it takes the result.
std::vector<MapGeometry> CArcMap::Generalize_Shapes(std::vector<MapGeometry> shapes, qint64 limit) {
    try {
        qint64 total = 0;
        // The first pass counts vertices and sums map lengths, which together set the starting
        // offset.
        double lengthSum = 0;
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            m_app.setMessage(QStringLiteral("Counting vertices of shape ") +
                             QString::number(k + 1));
            total += shapes[k].pointCount();
            lengthSum += m_map->length(shapes[k]);
        }
        // Half the mean distance between vertices, as a real number: a rounded
        // offset would start at 0 on maps in degrees and never grow, and a
        // small integer would overflow on large maps. The lower bound keeps it
        // above 0 when all vertices coincide.
        const double reach = diagonal(shapes);
        const double floor = std::max(reach * 1e-9, 1e-12);
        // Example: 1000 vertices over a total length of 5000 map units start at an offset of 5000
        // / 2000 = 2.5.
        double offset =
            total > 0 ? std::max(lengthSum / (2.0 * static_cast<double>(total)), floor) : floor;
        // The progress text numbers shapes from 0 up to upper, the last index.
        const QString upper = QString::number(static_cast<qint64>(shapes.size()) - 1);
        // If total is already within limit, the shapes come back unchanged.
        while (total > limit) {
            const qint64 before = total;
            total = 0;
            for (std::size_t k = 0; k < shapes.size(); ++k) {
                m_app.setMessage(QStringLiteral("Generalizing: MaxAllowableOffset: ") +
                                 text::numberText(offset) + QStringLiteral("   Shape: ") +
                                 QString::number(k) + QStringLiteral(" of ") + upper);
                // Only polylines and polygons are simplified; other shapes keep their vertices but
                // still count toward total.
                if (shapes[k].type == GeometryType::Polyline ||
                    shapes[k].type == GeometryType::Polygon)
                    shapes[k] = m_map->generalize(shapes[k], offset);
                total += shapes[k].pointCount();
            }
            // Once the offset spans every shape, nothing more can go: a round
            // that removes nothing then ends the simplification.
            if (total >= before && offset > reach)
                break;
            // Each round grows the offset by a quarter: 2.5, 3.125, 3.90625. Growing this way, the
            // offset soon passes reach, and the loop then ends at the first round that removes
            // nothing.
            offset += offset / 4;
            letEventsRun();
        }
        m_app.setMessage(QStringLiteral("Generalized to ") + QString::number(total) +
                         QStringLiteral(" points"));
        return shapes;
    } catch (const MapError& e) {
        report(e, ErrorForm::InProcedure, QStringLiteral("CArcMap.Generalize_Shapes"));
        // The empty result after an error tells confirmLimits to end the load.
        return {};
    }
}

} // namespace trekora::hosts
