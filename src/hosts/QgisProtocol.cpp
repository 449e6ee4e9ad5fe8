/*
 * Converts the map value types to and from the JSON exchanged with the QGIS plugin. Writers build
 * objects directly. Readers go through checked helpers that call malformed on any unexpected type,
 * so each reader either returns a complete value or throws MapError. Enumerations travel as names
 * through small name tables, with nameOf for writing and valueOf for reading; geometry and field
 * types are the exception and go as integers checked against an upper enumerator. Composite
 * readers such as featureClassInfoFrom nest the simpler ones, so one bad member rejects the whole
 * answer.
 */
#include "hosts/QgisProtocol.h"

#include "hosts/MapError.h"

#include <array>
#include <cmath>
#include <unistd.h>
#include <utility>

namespace trekora::hosts::qgis {

namespace {

// Every read failure ends here. [[noreturn]] lets callers such as valueOf end without a return
// statement, and the error names QGIS as its source.
[[noreturn]] void malformed(const char* what) {
    throw MapError(map_errors::kInvalidCall,
                   QStringLiteral("Malformed answer from QGIS: ") + QLatin1String(what),
                   QStringLiteral("QGIS"));
}

// Each table pairs an enumerator with its wire name; lookup is linear and the first match wins.
template <typename E, std::size_t N> using Names = std::array<std::pair<E, const char*>, N>;

constexpr Names<GraphicKind, 5> kKinds{{{GraphicKind::Marker, "Marker"},
                                        {GraphicKind::Line, "Line"},
                                        {GraphicKind::Polygon, "Polygon"},
                                        {GraphicKind::Rectangle, "Rectangle"},
                                        {GraphicKind::Circle, "Circle"}}};
constexpr Names<MarkerStyle, 2> kMarkers{
    {{MarkerStyle::Default, "Default"}, {MarkerStyle::Arrow, "Arrow"}}};
constexpr Names<LineStyle, 3> kLines{
    {{LineStyle::Default, "Default"}, {LineStyle::Solid, "Solid"}, {LineStyle::Hashed, "Hashed"}}};
constexpr Names<SpatialReferenceKind, 4> kReferenceKinds{
    {{SpatialReferenceKind::None, "None"},
     {SpatialReferenceKind::Unknown, "Unknown"},
     {SpatialReferenceKind::Geographic, "Geographic"},
     {SpatialReferenceKind::Projected, "Projected"}}};
constexpr Names<WorkspaceKind, 2> kWorkspaces{{{WorkspaceKind::ShapefileFolder, "ShapefileFolder"},
                                               {WorkspaceKind::GeoPackage, "GeoPackage"}}};
constexpr Names<CalculationBase, 3> kBases{{{CalculationBase::Area, "Area"},
                                            {CalculationBase::Length, "Length"},
                                            {CalculationBase::Field, "Field"}}};

// An enumerator missing from the table is written as an empty string.
template <typename E, std::size_t N> QString nameOf(E value, const Names<E, N>& names) {
    for (const auto& [e, name] : names)
        if (e == value)
            return QLatin1String(name);
    return QString();
}

// A non-string value converts to an empty string, which matches no name, so it throws like an
// unknown name.
template <typename E, std::size_t N> E valueOf(const QJsonValue& v, const Names<E, N>& names) {
    for (const auto& [e, name] : names)
        if (v.toString() == QLatin1String(name))
            return e;
    malformed("unknown name");
}

QJsonObject objectFrom(const QJsonValue& v) {
    if (!v.isObject())
        malformed("an object was expected");
    return v.toObject();
}

// Null and a missing key both read as empty text, so optional texts need no separate check;
// numbers, booleans and containers throw.
QString textFrom(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined())
        return QString();
    if (!v.isString())
        malformed("a text was expected");
    return v.toString();
}

// Goes through integerFrom first, so 3.5 and 1e16 fail as not whole; 3e9 passes integerFrom but
// exceeds INT_MAX and throws here.
int smallIntegerFrom(const QJsonValue& v) {
    const qint64 n = integerFrom(v);
    if (n < INT_MIN || n > INT_MAX)
        malformed("a number is out of range");
    return static_cast<int>(n);
}

// An absent colour is written as null, the form colourFrom reads back as nullopt.
QJsonValue colourJson(const std::optional<Rgb>& c) {
    if (!c)
        return QJsonValue::Null;
    return QJsonArray{c->red, c->green, c->blue};
}

// A colour must be exactly three whole numbers: [255,128,0] gives Rgb{255,128,0}, while [255,128]
// throws. The parts are only checked to fit an int, not a 0–255 range.
std::optional<Rgb> colourFrom(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    const QJsonArray a = arrayFrom(v);
    if (a.size() != 3)
        malformed("a colour has three parts");
    return Rgb{smallIntegerFrom(a[0]), smallIntegerFrom(a[1]), smallIntegerFrom(a[2])};
}

template <typename T> QJsonValue optionalJson(const std::optional<T>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Null or missing gives nullopt; anything else must be a finite number.
std::optional<double> optionalNumberFrom(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return numberFrom(v);
}

// angle and outlineTransparency are always written as numbers; the other optional members are
// written as null when unset.
QJsonObject symbolJson(const GraphicSymbol& s) {
    return {{"marker", nameOf(s.marker, kMarkers)},
            {"colour", colourJson(s.colour)},
            {"size", optionalJson(s.size)},
            {"angle", s.angle},
            {"outline", nameOf(s.outline, kLines)},
            {"outlineColour", colourJson(s.outlineColour)},
            {"outlineTransparency", s.outlineTransparency},
            {"fillColour", colourJson(s.fillColour)},
            {"fillTransparency", optionalJson(s.fillTransparency)}};
}

GraphicSymbol symbolFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    GraphicSymbol s;
    // Without a marker key the default-constructed value stays; a present but unknown name throws.
    if (o.contains(QLatin1String("marker")))
        s.marker = valueOf(o["marker"], kMarkers);
    s.colour = colourFrom(o["colour"]);
    s.size = optionalNumberFrom(o["size"]);
    // A null or missing angle becomes 0.
    s.angle = optionalNumberFrom(o["angle"]).value_or(0);
    if (o.contains(QLatin1String("outline")))
        s.outline = valueOf(o["outline"], kLines);
    s.outlineColour = colourFrom(o["outlineColour"]);
    // Only a JSON number is read here; any other type, including a string, gives 0 instead of
    // throwing.
    s.outlineTransparency =
        o["outlineTransparency"].isDouble() ? smallIntegerFrom(o["outlineTransparency"]) : 0;
    s.fillColour = colourFrom(o["fillColour"]);
    // A present fillTransparency must be finite, whole and within int range; null or missing
    // leaves it unset.
    if (const auto fill = optionalNumberFrom(o["fillTransparency"]))
        s.fillTransparency = smallIntegerFrom(o["fillTransparency"]);
    return s;
}

} // namespace

QString socketName() {
    // TREKORA_QGIS_SOCKET points a run elsewhere: the test suite and the
    // screenshot program use it so that a QGIS the user has open is left alone.
    const QString chosen = qEnvironmentVariable("TREKORA_QGIS_SOCKET");
    // Otherwise the name carries the numeric user id, e.g. trekora-qgis-1000 for uid 1000, so each
    // user has a separate socket.
    if (!chosen.isEmpty())
        return chosen;
    return QStringLiteral("trekora-qgis-%1").arg(::getuid());
}

double numberFrom(const QJsonValue& v) {
    // NaN and infinities are rejected as well as non-numbers. QJsonValue holds JSON numbers as
    // doubles, so isDouble also covers integers.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        malformed("a number was expected");
    return v.toDouble();
}

qint64 integerFrom(const QJsonValue& v) {
    const double d = numberFrom(v);
    // Rejects fractions and magnitudes above 9.0e15, so the cast below stays within qint64. For
    // example, 42.0 gives 42 and 42.5 throws.
    if (d != std::floor(d) || std::fabs(d) > 9.0e15)
        malformed("a whole number was expected");
    return static_cast<qint64>(d);
}

bool boolFrom(const QJsonValue& v) {
    if (!v.isBool())
        malformed("true or false was expected");
    return v.toBool();
}

QJsonArray arrayFrom(const QJsonValue& v) {
    if (!v.isArray())
        malformed("a list was expected");
    return v.toArray();
}

// --- geometry ----------------------------------------------------------------

QJsonValue toJson(MapPoint p) {
    // A point is written as [x, y]; an envelope as [xMin, yMin, xMax, yMax], the order
    // envelopeFrom reads back.
    return QJsonArray{p.x, p.y};
}

QJsonValue toJson(const MapEnvelope& e) {
    return QJsonArray{e.xMin, e.yMin, e.xMax, e.yMax};
}

QJsonValue toJson(const MapGeometry& g) {
    QJsonArray parts;
    for (const auto& part : g.parts) {
        QJsonArray points;
        for (const MapPoint& p : part)
            points.append(toJson(p));
        parts.append(points);
    }
    // The geometry type goes as its integer value, so the enumerator order of GeometryType is part
    // of the wire format.
    return QJsonObject{{"type", static_cast<int>(g.type)}, {"parts", parts}};
}

MapEnvelope envelopeFrom(const QJsonValue& v) {
    const QJsonArray a = arrayFrom(v);
    if (a.size() != 4)
        malformed("an envelope has four numbers");
    return {numberFrom(a[0]), numberFrom(a[1]), numberFrom(a[2]), numberFrom(a[3])};
}

MapGeometry geometryFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    MapGeometry g;
    const int type = smallIntegerFrom(o["type"]);
    // Accepts 0 through the value of GeometryType::Ray; anything outside that range throws before
    // the cast.
    if (type < 0 || type > static_cast<int>(GeometryType::Ray))
        malformed("unknown geometry type");
    g.type = static_cast<GeometryType>(type);
    // Each part is a list of [x, y] pairs. An empty parts list or an empty part is accepted.
    for (const QJsonValue& part : arrayFrom(o["parts"])) {
        std::vector<MapPoint> points;
        for (const QJsonValue& p : arrayFrom(part)) {
            const QJsonArray xy = arrayFrom(p);
            if (xy.size() != 2)
                malformed("a point has two numbers");
            points.push_back({numberFrom(xy[0]), numberFrom(xy[1])});
        }
        g.parts.push_back(std::move(points));
    }
    return g;
}

// --- graphics ------------------------------------------------------------------

QJsonValue toJson(const Graphic& g) {
    return QJsonObject{{"kind", nameOf(g.kind, kKinds)},
                       {"geometry", toJson(g.geometry)},
                       {"symbol", symbolJson(g.symbol)},
                       {"radius", g.radius}};
}

Graphic graphicFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    Graphic g;
    // kind and geometry are required and symbol must be an object, while a missing radius becomes
    // 0.
    g.kind = valueOf(o["kind"], kKinds);
    g.geometry = geometryFrom(o["geometry"]);
    g.symbol = symbolFrom(o["symbol"]);
    g.radius = optionalNumberFrom(o["radius"]).value_or(0);
    return g;
}

// --- spatial references, feature classes and layers -------------------------------

QJsonValue toJson(const SpatialReference& r) {
    return QJsonObject{{"kind", nameOf(r.kind, kReferenceKinds)},
                       {"name", r.name},
                       {"factoryCode", r.factoryCode},
                       {"definition", r.definition},
                       {"metresPerUnit", optionalJson(r.metresPerUnit)}};
}

SpatialReference referenceFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    SpatialReference r;
    r.kind = valueOf(o["kind"], kReferenceKinds);
    r.name = textFrom(o["name"]);
    // factoryCode is required: null or missing throws, unlike name and definition.
    r.factoryCode = smallIntegerFrom(o["factoryCode"]);
    r.definition = textFrom(o["definition"]);
    r.metresPerUnit = optionalNumberFrom(o["metresPerUnit"]);
    return r;
}

QJsonValue toJson(const FeatureClassRef& ref) {
    return QJsonObject{
        {"workspace", nameOf(ref.workspace, kWorkspaces)}, {"path", ref.path}, {"name", ref.name}};
}

FeatureClassRef featureClassFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    // The three values fill FeatureClassRef in member declaration order, so reordering its members
    // would swap them here.
    return {valueOf(o["workspace"], kWorkspaces), textFrom(o["path"]), textFrom(o["name"])};
}

QJsonValue toJson(const FieldSpec& field) {
    return QJsonObject{{"name", field.name},
                       {"type", static_cast<int>(field.type)},
                       {"length", field.length},
                       {"precision", field.precision},
                       {"scale", field.scale}};
}

FieldSpec fieldFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    FieldSpec f;
    f.name = textFrom(o["name"]);
    const int type = smallIntegerFrom(o["type"]);
    // Field types travel as integers from 0 up to the value of FieldType::Blob.
    if (type < 0 || type > static_cast<int>(FieldType::Blob))
        malformed("unknown field type");
    f.type = static_cast<FieldType>(type);
    f.length = smallIntegerFrom(o["length"]);
    f.precision = smallIntegerFrom(o["precision"]);
    f.scale = smallIntegerFrom(o["scale"]);
    return f;
}

FeatureClassInfo featureClassInfoFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    FeatureClassInfo info;
    info.ref = featureClassFrom(o["ref"]);
    info.aliasName = textFrom(o["aliasName"]);
    const int type = smallIntegerFrom(o["shapeType"]);
    if (type < 0 || type > static_cast<int>(GeometryType::Ray))
        malformed("unknown geometry type");
    info.shapeType = static_cast<GeometryType>(type);
    info.shapeField = textFrom(o["shapeField"]);
    // Every field is checked; one malformed field rejects the whole feature class.
    for (const QJsonValue& f : arrayFrom(o["fields"]))
        info.fields.push_back(fieldFrom(f));
    // The feature count may exceed the int range, which is why integerFrom is used rather than
    // smallIntegerFrom.
    info.featureCount = integerFrom(o["featureCount"]);
    info.spatialReference = referenceFrom(o["spatialReference"]);
    return info;
}

QJsonValue toJson(const LayerInfo& layer) {
    return QJsonObject{{"name", layer.name},
                       {"isFeatureLayer", layer.isFeatureLayer},
                       {"featureClass", toJson(layer.featureClass)},
                       {"hotlinkField", layer.hotlinkField}};
}

LayerInfo layerFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    // isFeatureLayer must be a real boolean, and featureClass must be an object even when the
    // layer is not a feature layer.
    return {textFrom(o["name"]), boolFrom(o["isFeatureLayer"]), featureClassFrom(o["featureClass"]),
            textFrom(o["hotlinkField"])};
}

QJsonValue toJson(const LayerSpec& layer) {
    return QJsonObject{{"name", layer.name},
                       {"featureClass", toJson(layer.featureClass)},
                       {"hotlinkField", layer.hotlinkField}};
}

Feature featureFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    Feature f;
    f.shape = geometryFrom(o["shape"]);
    for (const QJsonValue& value : arrayFrom(o["values"])) {
        // Field values must be scalars; null becomes an invalid QVariant, and texts, numbers and
        // booleans go through toVariant.
        if (value.isArray() || value.isObject())
            malformed("a field value is a text, a number or null");
        f.values.push_back(value.isNull() ? QVariant() : value.toVariant());
    }
    return f;
}

QJsonValue toJson(const NewFeature& feature) {
    QJsonArray values;
    // Each entry is sent as a two-element array [index, text].
    for (const auto& [index, text] : feature.values)
        values.append(QJsonArray{index, text});
    return QJsonObject{{"shape", toJson(feature.shape)}, {"values", values}};
}

QJsonValue toJson(const FieldCalculation& c) {
    return QJsonObject{{"targetField", c.targetField}, {"base", nameOf(c.base, kBases)},
                       {"sourceField", c.sourceField}, {"projectToMap", c.projectToMap},
                       {"multiplier", c.multiplier},   {"divisor", c.divisor}};
}

CatalogueChoice choiceFrom(const QJsonValue& v) {
    const QJsonObject o = objectFrom(v);
    // path and name may both be null, giving empty texts.
    return {textFrom(o["path"]), textFrom(o["name"])};
}

} // namespace trekora::hosts::qgis
