// What the program writes as GPX follows the GPX 1.1 schema's content model:
// the order and count of every element in gpx, metadata, wpt/rtept/trkpt,
// rte, trk and trkseg, the required attributes, and the value types of the
// simple elements (latitude, longitude, decimals, dateTime, fix, counts).
// Extensions may hold only elements of other namespaces. The schema file
// itself is not shipped by any package this build can use, so its content
// model is written out here.
#include "IoTestSupport.h"
#include "io/FileImport.h"
#include "io/GpxWriter.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>
#include <memory>

using namespace trekora;
using trekora::test::IoTest;

namespace {

// Each element's namespace is compared with this URI; the content loop below descends only into
// children in this namespace.
const QString kGpxNamespace = QStringLiteral("http://www.topografix.com/GPX/1/1");

// One node of the tree that parse builds; each node owns its children through unique_ptr.
struct Element {
    QString ns;
    QString name;
    std::map<QString, QString> attributes; // unqualified attributes
    // Every run of character data directly inside the element, appended in order, including
    // whitespace between child elements; valid() trims it before judging.
    QString text;
    std::vector<std::unique_ptr<Element>> children;
};

// Builds the tree with a stack of raw pointers to the open elements; the reader's error text goes
// to `error`, and the root comes back null when the input holds no start element at all.
std::unique_ptr<Element> parse(const QByteArray& xml, QString& error) {
    QXmlStreamReader reader(xml);
    std::vector<Element*> open;
    std::unique_ptr<Element> root;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            auto e = std::make_unique<Element>();
            e->ns = reader.namespaceUri().toString();
            e->name = reader.name().toString();
            // Only unprefixed attributes are kept, so a namespaced attribute such as
            // xsi:schemaLocation is never checked.
            for (const QXmlStreamAttribute& a : reader.attributes())
                if (a.namespaceUri().isEmpty())
                    e->attributes[a.name().toString()] = a.value().toString();
            // The pointer is taken before the move empties `e`; it stays valid because moving the
            // unique_ptr does not move the heap node.
            Element* raw = e.get();
            if (open.empty())
                root = std::move(e);
            else
                open.back()->children.push_back(std::move(e));
            open.push_back(raw);
        } else if (reader.isEndElement()) {
            // The reader reports a mismatched end tag as an error, so each end element here closes
            // the element on top of the stack.
            open.pop_back();
        } else if (reader.isCharacters() && !open.empty()) {
            // Character data outside the root has no open element and is dropped.
            open.back()->text += reader.text();
        }
    }
    // The reader does not throw; it stops at its first error, and `error` stays empty on success.
    if (reader.hasError())
        error = reader.errorString();
    return root;
}

// Value types of simple content and attributes; Complex means the element's inside is judged by
// its own entry in kModels, if it has one.
enum class Type {
    Complex,
    String,
    Decimal,
    DateTime,
    Degrees,
    Fix,
    NonNegative,
    DgpsStation,
    Latitude,
    Longitude,
    AnyUri
};

// One step of a sequence: the element name and how often it may occur in a row.
struct Particle {
    const char* name;
    int min;
    int max; // -1 unbounded
    Type type;
};

// Marks a Particle's max as having no upper bound.
constexpr int kMany = -1;

// The sequences of the schema's complex types, as far as GPX files use them.
const std::vector<Particle> kWpt = {
    {"ele", 0, 1, Type::Decimal},           {"time", 0, 1, Type::DateTime},
    {"magvar", 0, 1, Type::Degrees},        {"geoidheight", 0, 1, Type::Decimal},
    {"name", 0, 1, Type::String},           {"cmt", 0, 1, Type::String},
    {"desc", 0, 1, Type::String},           {"src", 0, 1, Type::String},
    {"link", 0, kMany, Type::Complex},      {"sym", 0, 1, Type::String},
    {"type", 0, 1, Type::String},           {"fix", 0, 1, Type::Fix},
    {"sat", 0, 1, Type::NonNegative},       {"hdop", 0, 1, Type::Decimal},
    {"vdop", 0, 1, Type::Decimal},          {"pdop", 0, 1, Type::Decimal},
    {"ageofdgpsdata", 0, 1, Type::Decimal}, {"dgpsid", 0, 1, Type::DgpsStation},
    {"extensions", 0, 1, Type::Complex},
};
// The part that rte and trk share; withTail appends each one's point or segment particle after it.
const std::vector<Particle> kRouteOrTrackHead = {
    {"name", 0, 1, Type::String},      {"cmt", 0, 1, Type::String},
    {"desc", 0, 1, Type::String},      {"src", 0, 1, Type::String},
    {"link", 0, kMany, Type::Complex}, {"number", 0, 1, Type::NonNegative},
    {"type", 0, 1, Type::String},      {"extensions", 0, 1, Type::Complex},
};
// `head` is taken by value, so kRouteOrTrackHead itself is never changed.
std::vector<Particle> withTail(std::vector<Particle> head, Particle tail) {
    head.push_back(tail);
    return head;
}
const std::map<QString, std::vector<Particle>> kModels = {
    {"gpx",
     {{"metadata", 0, 1, Type::Complex},
      {"wpt", 0, kMany, Type::Complex},
      {"rte", 0, kMany, Type::Complex},
      {"trk", 0, kMany, Type::Complex},
      {"extensions", 0, 1, Type::Complex}}},
    {"metadata",
     {{"name", 0, 1, Type::String},
      {"desc", 0, 1, Type::String},
      {"author", 0, 1, Type::Complex},
      {"copyright", 0, 1, Type::Complex},
      {"link", 0, kMany, Type::Complex},
      {"time", 0, 1, Type::DateTime},
      {"keywords", 0, 1, Type::String},
      {"bounds", 0, 1, Type::Complex},
      {"extensions", 0, 1, Type::Complex}}},
    {"wpt", kWpt},
    {"rtept", kWpt},
    {"trkpt", kWpt},
    {"rte", withTail(kRouteOrTrackHead, {"rtept", 0, kMany, Type::Complex})},
    {"trk", withTail(kRouteOrTrackHead, {"trkseg", 0, kMany, Type::Complex})},
    {"trkseg", {{"trkpt", 0, kMany, Type::Complex}, {"extensions", 0, 1, Type::Complex}}},
    {"link", {{"text", 0, 1, Type::String}, {"type", 0, 1, Type::String}}},
};
// Required attributes and their types.
const std::map<QString, std::vector<std::pair<QString, Type>>> kAttributes = {
    {"gpx", {{"version", Type::String}, {"creator", Type::String}}},
    {"wpt", {{"lat", Type::Latitude}, {"lon", Type::Longitude}}},
    {"rtept", {{"lat", Type::Latitude}, {"lon", Type::Longitude}}},
    {"trkpt", {{"lat", Type::Latitude}, {"lon", Type::Longitude}}},
    {"link", {{"href", Type::AnyUri}}},
};

// The regex enforces the lexical form before the value is converted: "1e1" and "inf" are refused,
// while "+1", "5." and ".5" pass.
std::optional<double> decimal(const QString& text) {
    // xsd:decimal: no exponent, no inf/nan.
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// Trimming first lets " 3.25 " count as a decimal; String and Complex content always passes,
// whatever it holds.
bool valid(Type type, const QString& raw) {
    const QString text = raw.trimmed();
    switch (type) {
    case Type::Complex:
    case Type::String:
        return true;
    // Any non-blank text counts as a URI.
    case Type::AnyUri:
        return !text.isEmpty();
    case Type::Decimal:
        return decimal(text).has_value();
    case Type::Degrees: {
        const auto v = decimal(text);
        // Half-open range: 0 passes, 360 does not.
        return v && *v >= 0 && *v < 360;
    }
    case Type::Latitude: {
        const auto v = decimal(text);
        // Latitude is closed at both ends, so 90 and -90 pass and 91 is refused.
        return v && *v >= -90 && *v <= 90;
    }
    case Type::Longitude: {
        const auto v = decimal(text);
        // Longitude is half-open: -180 passes, 180 is refused.
        return v && *v >= -180 && *v < 180;
    }
    // Both tests must pass: the regex checks the shape and the optional fraction or zone, and
    // QDateTime refuses impossible values such as month 13.
    case Type::DateTime: {
        static const QRegularExpression form(QStringLiteral(
            "^-?\\d{4,}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?(Z|[+-]\\d\\d:\\d\\d)?$"));
        return form.match(text).hasMatch() &&
               QDateTime::fromString(text, Qt::ISODateWithMs).isValid();
    }
    case Type::Fix:
        // Exact, case-sensitive match, so "3D" and "4d" are refused.
        return QStringList{"none", "2d", "3d", "dgps", "pps"}.contains(text);
    case Type::NonNegative:
    case Type::DgpsStation: {
        bool ok = false;
        // toLongLong fails on a decimal point or empty text; only dgpsid is capped at 1023, so
        // "1024" passes for sat but not for dgpsid.
        const qlonglong v = text.toLongLong(&ok);
        return ok && v >= 0 && (type == Type::NonNegative || v <= 1023);
    }
    }
    // Reached only if `type` holds a value outside the enumerators.
    return false;
}

// Checks `e` and everything below it; each fault is one line in `faults`.
void check(const Element& e, const QString& path, QStringList& faults) {
    // Slash path from the root, for example "/gpx/wpt/name", used as the prefix of each fault.
    const QString here = path + QLatin1Char('/') + e.name;
    // Matched by name before any namespace test, and only the direct children's namespaces are
    // checked; a child with no namespace is as much a fault as one in GPX's.
    if (e.name == QLatin1String("extensions")) {
        for (const auto& child : e.children)
            if (child->ns == kGpxNamespace || child->ns.isEmpty())
                faults << here + QStringLiteral(": extension element ") + child->name +
                              QStringLiteral(" is not in a namespace of its own");
        return;
    }
    // Only the root can reach this, because the loop below recurses just into children already
    // matched in the GPX namespace.
    if (e.ns != kGpxNamespace) {
        faults << here + QStringLiteral(": not in the GPX 1.1 namespace");
        return;
    }
    // Each required attribute is either missing or checked for its type; attributes not listed
    // here are ignored.
    if (const auto a = kAttributes.find(e.name); a != kAttributes.end())
        for (const auto& [name, type] : a->second) {
            const auto value = e.attributes.find(name);
            if (value == e.attributes.end())
                faults << here + QStringLiteral(": attribute ") + name + QStringLiteral(" missing");
            else if (!valid(type, value->second))
                faults << here + QStringLiteral("@") + name + QStringLiteral(": bad value ") +
                              value->second;
        }
    const auto model = kModels.find(e.name);
    if (model == kModels.end())
        return; // a type whose inside this program never writes (author, bounds...)
    // A single cursor walks the children in document order: each particle takes the longest run of
    // matching children, so with `<name>` before `<ele>` in a wpt, the ele step finds nothing and
    // the leftover ele is reported after the loop.
    size_t child = 0;
    for (const Particle& p : model->second) {
        int count = 0;
        // A child in another namespace ends the run and is left for the "not allowed" check.
        while (child < e.children.size() && e.children[child]->name == QLatin1String(p.name) &&
               e.children[child]->ns == kGpxNamespace) {
            const Element& c = *e.children[child];
            // A simple-typed element that holds elements is reported as such, and its text is then
            // not judged.
            if (p.type != Type::Complex && !c.children.empty())
                faults << here + QLatin1Char('/') + c.name + QStringLiteral(": holds elements");
            else if (!valid(p.type, c.text))
                faults << here + QLatin1Char('/') + c.name + QStringLiteral(": bad value ") +
                              c.text;
            if (p.type == Type::Complex)
                check(c, here, faults);
            ++count;
            ++child;
        }
        // A fault reads like "/gpx/metadata: 2 × name"; with min 0 throughout, only a run above
        // max can trigger it.
        if (count < p.min || (p.max != kMany && count > p.max))
            faults << here + QStringLiteral(": %1 × ").arg(count) + QLatin1String(p.name);
    }
    // Only the first child left over is reported, and nothing after it is examined.
    if (child < e.children.size())
        faults << here + QStringLiteral(": ") + e.children[child]->name +
                      QStringLiteral(" is not allowed here");
}

// An empty list means the document passes; a parse error yields that one fault and nothing else is
// checked.
QStringList schemaFaults(const QByteArray& xml) {
    QString error;
    const std::unique_ptr<Element> root = parse(xml, error);
    if (!error.isEmpty() || !root)
        return {QStringLiteral("not XML: ") + error};
    QStringList faults;
    // The tree is still checked, so namespace and content faults are added to a wrong root.
    if (root->name != QLatin1String("gpx"))
        faults << QStringLiteral("the root is ") + root->name;
    check(*root, QString(), faults);
    return faults;
}

} // namespace

class GpxSchemaTest : public IoTest {};

// The checker itself refuses what a schema validator refuses.
TEST_F(GpxSchemaTest, TheCheckerRefusesWhatTheSchemaRefuses) {
    // The default namespace on gpx puts every body element in the GPX namespace.
    const QString head = QStringLiteral(
        "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">");
    // Each pair is a body placed inside head and a piece of text the joined faults must contain.
    const std::pair<const char*, const char*> bad[] = {
        {"<wpt lat=\"1\" lon=\"2\"><name>a</name><ele>3</ele></wpt>", "ele is not allowed"},
        {"<wpt lat=\"91\" lon=\"2\"/>", "@lat: bad value 91"},
        {"<wpt lat=\"1\" lon=\"180\"/>", "@lon: bad value 180"},
        {"<wpt lat=\"1e1\" lon=\"2\"/>", "@lat: bad value 1e1"},
        {"<wpt lon=\"2\"/>", "attribute lat missing"},
        {"<wpt lat=\"1\" lon=\"2\"><time>2024-13-01T00:00:00Z</time></wpt>", "time: bad value"},
        {"<wpt lat=\"1\" lon=\"2\"><fix>4d</fix></wpt>", "fix: bad value"},
        {"<trk><trkseg/><name>x</name></trk>", "name is not allowed"},
        {"<rte/><wpt lat=\"1\" lon=\"2\"/>", "wpt is not allowed"},
        {"<wpt lat=\"1\" lon=\"2\"><extensions><depth>1</depth></extensions></wpt>",
         "not in a namespace of its own"},
    };
    for (const auto& [body, fault] : bad) {
        const QStringList faults = schemaFaults((head + body + "</gpx>").toUtf8());
        EXPECT_TRUE(faults.join('\n').contains(QLatin1String(fault)))
            << body << " gave: " << faults.join("; ").toStdString();
    }
    // A receiver's own file, extensions included, passes.
    QFile receiverFile(test::testData("gpx/mixed.gpx"));
    ASSERT_TRUE(receiverFile.open(QIODevice::ReadOnly));
    // The checker must also accept a real receiver file, extensions included, so it cannot be
    // stricter than the schema.
    EXPECT_EQ(schemaFaults(receiverFile.readAll()), QStringList());
}

TEST_F(GpxSchemaTest, WhatTheProgramWritesFollowsTheSchema) {
    // For each kind, mixed.gpx is loaded with that kind preset, saved, and the written file is
    // checked.
    for (const RecordKind kind : {RecordKind::Waypoint, RecordKind::Route, RecordKind::Track}) {
        io.gpxKind = kind;
        ASSERT_TRUE(Open_File(io, test::testData("gpx/mixed.gpx")));
        const QString path = scratchPath("written.gpx");
        ASSERT_TRUE(Save_Gpx(io, path));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QStringList faults = schemaFaults(written.readAll());
        EXPECT_TRUE(faults.isEmpty()) << recordTypeKey(kind).toStdString() << ":\n"
                                      << faults.join('\n').toStdString();
    }
}
