/*
 * Streams GPX out of an XML tokenizer and turns wpt, rtept and trkpt elements into GpxPoint values
 * for a GpxSink. read() pulls tokens and hands them to onStart, onText and onEnd. A stack holds
 * one role per open element and decides what each child means, so only the current point, the path
 * head and one field's text are ever held. Field text builds up in m_text and is converted when
 * the field closes. A point goes to the sink when its element ends, after its route or track head
 * has been announced once. A sink that pauses leaves the point pending for the next read().
 */
#include "io/GpxReader.h"

#include "io/GpxTime.h"
#include "io/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace trekora {

namespace {

// The namespaces accepted on the root. A root with no namespace is accepted too, and a child
// counts as GPX only when its namespace matches the root's.
constexpr std::string_view kGpx11 = "http://www.topografix.com/GPX/1/1";
constexpr std::string_view kGpx10 = "http://www.topografix.com/GPX/1/0";

// `name` equals the ASCII `text` in any case: the receivers' extension
// elements have been written with more than one.
bool is(std::string_view name, std::string_view text) {
    if (name.size() != text.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != text[i])
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number as XML Schema writes one (a leading "+" allowed);
// nothing else follows it. `range` is set when it is a number too large.
std::optional<double> number(std::string_view text, bool* range = nullptr) {
    // from_chars takes no plus sign, so "+12.5" becomes "12.5". A lone "+" or "+-3" keeps its plus
    // and is then rejected.
    if (!text.empty() && text.front() == '+' && text.size() > 1 && text[1] != '-')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing bytes, as in "12m", reject the whole value; empty text is rejected too.
    if (end != text.data() + text.size() || text.empty())
        return std::nullopt;
    // Overflow such as "1e999" is flagged, so the caller can say "is out of range" rather than "is
    // not a number".
    if (ec == std::errc::result_out_of_range && range)
        *range = true;
    // from_chars accepts "inf" and "nan", so those are refused here.
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The first `bytes` bytes of UTF-8 text, not cutting a character in two.
std::string_view head(std::string_view text, size_t bytes) {
    if (text.size() <= bytes)
        return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls on the first byte of a
    // character. For example, with a two-byte character at bytes 63–64 and bytes = 64, the view
    // ends at 63.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The tokenizer enforces these bounds from GpxReader and reports a breach as one of its faults,
// which xmlFailure turns into a message.
XmlTokenizer::Limits limits() {
    XmlTokenizer::Limits limits;
    limits.maxDepth = GpxReader::kMaxDepth;
    limits.maxPendingBytes = GpxReader::kMaxPendingBytes;
    return limits;
}

} // namespace

// Switching on the length first means each name is compared with at most six strings. Names the
// reader does not know give Other, which callers treat as ignored.
GpxReader::Tag GpxReader::tagOf(std::string_view name) {
    switch (name.size()) {
    case 3:
        return name == "wpt"   ? Tag::Wpt
               : name == "rte" ? Tag::Rte
               : name == "trk" ? Tag::Trk
               : name == "ele" ? Tag::Ele
               : name == "cmt" ? Tag::Cmt
               : name == "sym" ? Tag::Sym
                               : Tag::Other;
    case 4:
        return name == "time"   ? Tag::Time
               : name == "name" ? Tag::Name
               : name == "desc" ? Tag::Desc
                                : Tag::Other;
    case 5:
        return name == "rtept" ? Tag::Rtept : name == "trkpt" ? Tag::Trkpt : Tag::Other;
    case 6:
        return name == "trkseg" ? Tag::Trkseg : name == "number" ? Tag::Number : Tag::Other;
    case 10:
        return name == "extensions" ? Tag::Extensions : Tag::Other;
    default:
        return Tag::Other;
    }
}

// Indexed by the value of Field, so the array must follow the enum's order. It is used to name the
// element in the over-long-text message.
QString GpxReader::fieldName(Field field) {
    static const char* const names[] = {
        "",       "ele",    "time",      "name",        "cmt",          "desc",          "sym",
        "number", "Depth",  "Proximity", "DisplayMode", "DisplayColor", "StreetAddress", "City",
        "State",  "Country"};
    return QLatin1String(names[int(field)]);
}

GpxReader::GpxReader(QIODevice& device) : m_xml(device, limits()) {}

// Once m_error is set, read() returns Failed at once on every later call.
GpxReader::Status GpxReader::fail(const QString& text) {
    m_error = QStringLiteral("Line %1: %2").arg(m_xml.lineNumber()).arg(text);
    return Status::Failed;
}

bool GpxReader::wanted(GpxKind kind) const {
    return std::find(m_kinds.begin(), m_kinds.end(), kind) != m_kinds.end();
}

GpxReader::Status GpxReader::read(GpxSink& sink) {
    if (!m_error.isEmpty())
        return Status::Failed;
    // A point the sink paused on is offered again, with its saved segment flag, before any new
    // token is read. If the sink pauses again, nothing moves.
    if (m_pending) {
        if (sink.point(m_pointKind, m_point, m_pendingStart) == GpxSink::Flow::Pause)
            return Status::Paused;
        m_pending = false;
    }
    while (true) {
        switch (m_xml.next()) {
        case XmlToken::StartElement:
            if (!onStart())
                return Status::Failed;
            break;
        case XmlToken::EndElement: {
            bool paused = false;
            if (!onEnd(sink, paused))
                return Status::Failed;
            if (paused)
                return Status::Paused;
            break;
        }
        case XmlToken::Text:
            if (!onText())
                return Status::Failed;
            break;
        case XmlToken::DocType:
            // No GPX file needs one; entities would only make a small file large.
            return fail(QStringLiteral("a document type declaration is not allowed in GPX"));
        case XmlToken::End:
            // Done comes only from a clean end; a file that stops early arrives as Failed with
            // XmlFault::Premature.
            return Status::Done;
        case XmlToken::Failed:
            return xmlFailure();
        }
    }
}

GpxReader::Status GpxReader::xmlFailure() {
    switch (m_xml.fault()) {
    case XmlFault::Premature:
        // Nothing but white space, comments or a declaration is no GPX either.
        return fail(m_sawRoot ? QStringLiteral("the file ends inside the GPX document")
                              : QStringLiteral("Not a GPX file"));
    case XmlFault::TooLong:
        // A token that never ends within bounds is a broken or hostile file,
        // not a reason to read it all.
        return fail(
            QStringLiteral("an element or text longer than %1 bytes").arg(kMaxPendingBytes));
    default:
        return fail(m_xml.errorText());
    }
}

bool GpxReader::onStart() {
    const std::string_view name = m_xml.name();
    // An empty stack means the root element. It fails if a root was already seen, if its name is
    // not gpx, or if it has a namespace other than the two GPX ones.
    if (m_stack.empty()) {
        const std::string_view ns = m_xml.namespaceUri();
        if (m_sawRoot || name != "gpx" || (!ns.empty() && ns != kGpx11 && ns != kGpx10)) {
            fail(QStringLiteral("Not a GPX file"));
            return false;
        }
        m_sawRoot = true;
        // Kept so that children are matched against the namespace the file actually uses: 1.1, 1.0
        // or none.
        m_namespace = ns;
        const std::string_view* creator = m_xml.attribute("creator");
        m_creator = creator ? utf8(trimmed(*creator)) : QString();
        m_stack.push_back(Role::Root);
        return true;
    }
    const Role parent = m_stack.back();
    // Whole subtrees under a field or an ignored element are skipped without being classified.
    if (parent == Role::Field || parent == Role::Ignore) {
        m_stack.push_back(Role::Ignore);
        return true;
    }
    // One look at the namespace and the name per element: a long track has
    // millions of them.
    const Tag tag = m_xml.namespaceUri() == m_namespace ? tagOf(name) : Tag::Foreign;
    Role role = Role::Ignore;
    switch (parent) {
    case Role::Root:
        if (tag == Tag::Wpt) {
            startPoint(GpxKind::Waypoint);
            role = Role::Point;
        } else if (tag == Tag::Rte || tag == Tag::Trk) {
            // A new rte or trk resets the head and the started flag, so pathStart fires once for
            // this path.
            m_pathKind = tag == Tag::Rte ? GpxKind::Route : GpxKind::Track;
            m_path = GpxPath();
            m_pathStarted = false;
            role = m_pathKind == GpxKind::Route ? Role::Route : Role::Track;
        }
        break;
    case Role::Route:
    case Role::Track:
        if (parent == Role::Route && tag == Tag::Rtept) {
            // m_pathStarted stays false until the first rtept closes, so only a route's first
            // point starts a segment.
            m_segmentStart = !m_pathStarted;
            startPoint(GpxKind::Route);
            role = Role::Point;
        } else if (parent == Role::Track && tag == Tag::Trkseg) {
            // In a track, every trkseg starts a segment, so its first trkpt is flagged.
            m_segmentStart = true;
            role = Role::Segment;
        } else {
            role = pathChild(tag, name);
        }
        break;
    case Role::Segment:
        if (tag == Tag::Trkpt) {
            startPoint(GpxKind::Track);
            role = Role::Point;
        }
        break;
    case Role::Point:
        role = pointChild(tag, name);
        break;
    case Role::PointExtension:
    case Role::PathExtension:
        role = extensionChild(name, parent);
        break;
    case Role::Field:
    case Role::Ignore:
        break;
    }
    // Every start pushes exactly one role, Ignore included, so each pop in onEnd matches its
    // start.
    m_stack.push_back(role);
    return true;
}

GpxReader::Role GpxReader::pathChild(Tag tag, std::string_view name) {
    switch (tag) {
    case Tag::Foreign:
        // A foreign element directly inside rte or trk is searched like extension content, for a
        // display colour.
        return extensionChild(name, Role::PathExtension);
    case Tag::Name:
        return startField(Field::Name);
    case Tag::Cmt:
        return startField(Field::Cmt);
    case Tag::Desc:
        return startField(Field::Desc);
    case Tag::Number:
        return startField(Field::Number);
    case Tag::Extensions:
        return Role::PathExtension;
    default:
        return Role::Ignore;
    }
}

GpxReader::Role GpxReader::pointChild(Tag tag, std::string_view name) {
    switch (tag) {
    case Tag::Foreign:
        // GPX 1.0 puts other namespaces' elements straight into the point.
        return extensionChild(name, Role::PointExtension);
    case Tag::Ele:
        return startField(Field::Ele);
    case Tag::Time:
        return startField(Field::Time);
    case Tag::Name:
        return startField(Field::Name);
    case Tag::Cmt:
        return startField(Field::Cmt);
    case Tag::Desc:
        return startField(Field::Desc);
    case Tag::Sym:
        return startField(Field::Sym);
    case Tag::Extensions:
        return Role::PointExtension;
    default:
        return Role::Ignore;
    }
}

// The receivers' own extensions (depth, proximity, display mode, address,
// track colour), found by name at any depth below a point's or path's
// extensions, whatever version of the extension schema wrote them.
GpxReader::Role GpxReader::extensionChild(std::string_view name, Role area) {
    // Point extensions are searched for depth, proximity, display mode and address parts. Path
    // extensions are searched only for the display colour.
    Field field = Field::None;
    if (area == Role::PointExtension) {
        if (is(name, "depth"))
            field = Field::Depth;
        else if (is(name, "proximity"))
            field = Field::Proximity;
        else if (is(name, "displaymode"))
            field = Field::DisplayMode;
        else if (is(name, "streetaddress"))
            field = Field::Street;
        else if (is(name, "city"))
            field = Field::City;
        else if (is(name, "state"))
            field = Field::State;
        else if (is(name, "country"))
            field = Field::Country;
    } else if (is(name, "displaycolor")) {
        field = Field::DisplayColor;
    }
    // A name that is not a field keeps the area's role, so the search goes on into its children.
    // For example, a wrapper element stays PointExtension and its depth child becomes a field.
    if (field == Field::None)
        return area;
    return startField(field);
}

GpxReader::Role GpxReader::startField(Field field) {
    m_field = field;
    m_text.resize(0); // keeps its capacity: no allocation per value
    return Role::Field;
}

void GpxReader::startPoint(GpxKind kind) {
    // Counts every point, refused and unwanted ones included, so the number passed to refused() is
    // the point's place in the file, counting from 1.
    ++m_points;
    m_pointKind = kind;
    m_point = GpxPoint();
    m_badField.clear();
    // Both lat and lon are checked, but only the first fault is kept, so a point missing both
    // reports lat.
    for (const auto& [key, limit] : {std::pair{"lat", 90.0}, std::pair{"lon", 180.0}}) {
        const std::string_view* attribute = m_xml.attribute(key);
        const std::string_view text = attribute ? *attribute : std::string_view();
        bool tooLarge = false;
        const std::optional<double> value = number(trimmed(text), &tooLarge);
        if (!value || std::abs(*value) > limit) {
            if (m_badField.isEmpty()) {
                m_badField = QLatin1String(key);
                m_badValue = utf8(head(text, 64));
                // For example, lat="95" parses but exceeds 90 and lat="1e999" overflows, and both
                // give "is out of range". lat="north" gives "is not a number", and an absent
                // attribute gives "is missing".
                m_badReason = text.empty()        ? QStringLiteral("is missing")
                              : value || tooLarge ? QStringLiteral("is out of range")
                                                  : QStringLiteral("is not a number");
            }
            continue;
        }
        (key[1] == 'a' ? m_point.lat : m_point.lon) = *value;
    }
}

bool GpxReader::onText() {
    // Text outside a field, such as white space between elements or ignored content, is dropped.
    if (m_stack.empty() || m_stack.back() != Role::Field)
        return true;
    const std::string_view text = m_xml.text();
    // Bytes are never fewer than characters: count these only near the bound.
    if (qint64(m_text.size() + text.size()) > kMaxText &&
        xmltext::utf16Length(m_text) + xmltext::utf16Length(text) > kMaxText) {
        fail(QStringLiteral("the text of <%1> is longer than %2 characters")
                 .arg(fieldName(m_field))
                 .arg(kMaxText));
        return false;
    }
    m_text.append(text);
    return true;
}

QString GpxReader::fieldText() const {
    return utf8(trimmed(m_text));
}

void GpxReader::finishField() {
    const std::string_view view = trimmed(m_text);
    GpxPoint& p = m_point;
    // The Field role is already popped, so the top is the field's owner. A name, cmt or desc
    // directly in a point fills the point; otherwise it fills the route or track head.
    const bool inPoint = m_stack.back() == Role::Point;
    switch (m_field) {
    case Field::Ele:
        // An ele, time, depth or proximity that does not parse leaves the value empty instead of
        // failing the read.
        p.ele = number(view);
        break;
    case Field::Time:
        p.time = gpxtime::parse(view);
        break;
    case Field::Name:
        (inPoint ? p.name : m_path.name) = fieldText();
        break;
    case Field::Cmt:
        (inPoint ? p.comment : m_path.comment) = fieldText();
        break;
    case Field::Desc:
        (inPoint ? p.description : m_path.description) = fieldText();
        break;
    case Field::Sym:
        p.symbol = fieldText();
        break;
    case Field::Number:
        m_path.number = fieldText();
        break;
    case Field::Depth:
        p.depth = number(view);
        break;
    case Field::Proximity:
        p.proximity = number(view);
        break;
    case Field::DisplayMode:
        p.displayMode = fieldText();
        break;
    case Field::DisplayColor:
        m_path.displayColor = fieldText();
        break;
    case Field::Street:
        // Repeated address lines are joined with a space: "1 Main St" then "Unit 2" give "1 Main
        // St Unit 2".
        p.street = p.street.isEmpty() ? fieldText() : p.street + u' ' + fieldText();
        break;
    case Field::City:
        p.city = fieldText();
        break;
    case Field::State:
        p.state = fieldText();
        break;
    case Field::Country:
        p.country = fieldText();
        break;
    case Field::None:
        break;
    }
    m_field = Field::None;
}

void GpxReader::startPath(GpxSink& sink) {
    // Runs at the end of the first point or track segment, so the head carries every name, cmt,
    // desc and number that came before it. It reaches the sink once, and only for a wanted kind.
    if (m_pathStarted)
        return;
    m_pathStarted = true;
    if (wanted(m_pathKind))
        sink.pathStart(m_pathKind, m_path);
}

GpxSink::Flow GpxReader::deliver(GpxSink& sink) {
    // A point with bad coordinates is reported, not delivered. It also leaves m_segmentStart set,
    // so the next good point still starts the segment.
    if (!m_badField.isEmpty()) {
        sink.refused(m_points, m_badField, m_badValue, m_badReason);
        return GpxSink::Flow::Go;
    }
    // The start flag is taken and cleared for every route and track point, wanted or not, so it
    // marks only the first point.
    const bool start = m_pointKind != GpxKind::Waypoint && m_segmentStart;
    if (m_pointKind != GpxKind::Waypoint)
        m_segmentStart = false;
    if (!wanted(m_pointKind))
        return GpxSink::Flow::Go;
    // On Pause the point and its flag stay in m_point and m_pendingStart, and reading stops here,
    // so nothing overwrites them before the next read().
    if (sink.point(m_pointKind, m_point, start) == GpxSink::Flow::Pause) {
        m_pending = true;
        m_pendingStart = start;
        return GpxSink::Flow::Pause;
    }
    return GpxSink::Flow::Go;
}

bool GpxReader::onEnd(GpxSink& sink, bool& paused) {
    // An end with no open role is ignored.
    if (m_stack.empty())
        return true;
    const Role role = m_stack.back();
    if (role == Role::Field) {
        m_stack.pop_back();
        finishField();
        return true;
    }
    m_stack.pop_back();
    if (role == Role::Point) {
        // The head goes out before the path's first point, so the sink always sees pathStart
        // first. Waypoints belong to no path.
        if (m_pointKind != GpxKind::Waypoint)
            startPath(sink);
        paused = deliver(sink) == GpxSink::Flow::Pause;
    } else if (role == Role::Segment) {
        startPath(sink);
    }
    return true;
}

} // namespace trekora
