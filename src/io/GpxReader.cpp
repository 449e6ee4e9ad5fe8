#include "io/GpxReader.h"

#include "io/GpxTime.h"

#include <algorithm>
#include <cmath>

namespace trekora {

namespace {

const QString kGpx11 = QStringLiteral("http://www.topografix.com/GPX/1/1");
const QString kGpx10 = QStringLiteral("http://www.topografix.com/GPX/1/0");

// `name` equals the ASCII `text`, compared character by character: cheaper
// than a general string comparison for the short names of GPX.
template <qsizetype N> bool equals(QStringView name, const char (&text)[N]) {
    if (name.size() != N - 1)
        return false;
    for (qsizetype i = 0; i < N - 1; ++i)
        if (name[i].unicode() != char16_t(text[i]))
            return false;
    return true;
}

bool is(QStringView name, const char* text) {
    return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

std::optional<double> number(QStringView text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

BoundedDevice::BoundedDevice(QIODevice& source, qint64 limit) : m_source(source), m_limit(limit) {
    open(QIODevice::ReadOnly);
}

qint64 BoundedDevice::readData(char* data, qint64 maxSize) {
    if (m_delivered - m_mark > m_limit) {
        m_tripped = true;
        return -1;
    }
    const qint64 got = m_source.read(data, maxSize);
    if (got > 0)
        m_delivered += got;
    return got;
}

GpxReader::Tag GpxReader::tagOf(QStringView name) {
    switch (name.size()) {
    case 3:
        return equals(name, "wpt")   ? Tag::Wpt
               : equals(name, "rte") ? Tag::Rte
               : equals(name, "trk") ? Tag::Trk
               : equals(name, "ele") ? Tag::Ele
               : equals(name, "cmt") ? Tag::Cmt
               : equals(name, "sym") ? Tag::Sym
                                     : Tag::Other;
    case 4:
        return equals(name, "time")   ? Tag::Time
               : equals(name, "name") ? Tag::Name
               : equals(name, "desc") ? Tag::Desc
                                      : Tag::Other;
    case 5:
        return equals(name, "rtept") ? Tag::Rtept : equals(name, "trkpt") ? Tag::Trkpt : Tag::Other;
    case 6:
        return equals(name, "trkseg")   ? Tag::Trkseg
               : equals(name, "number") ? Tag::Number
                                        : Tag::Other;
    case 10:
        return equals(name, "extensions") ? Tag::Extensions : Tag::Other;
    default:
        return Tag::Other;
    }
}

QString GpxReader::fieldName(Field field) {
    static const char* const names[] = {
        "",       "ele",    "time",      "name",        "cmt",          "desc",          "sym",
        "number", "Depth",  "Proximity", "DisplayMode", "DisplayColor", "StreetAddress", "City",
        "State",  "Country"};
    return QLatin1String(names[int(field)]);
}

GpxReader::GpxReader(QIODevice& device)
    : m_device(device), m_bounded(device, kMaxPendingBytes), m_xml(&m_bounded) {}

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
    if (m_pending) {
        if (sink.point(m_pointKind, m_point, m_pendingStart) == GpxSink::Flow::Pause)
            return Status::Paused;
        m_pending = false;
    }
    while (true) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (m_xml.hasError()) {
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                return fail(m_xml.errorString());
            // A token that never ends within bounds is a broken or hostile
            // file, not a reason to read it all.
            if (m_bounded.tripped())
                return fail(QStringLiteral("an element or text longer than %1 bytes")
                                .arg(kMaxPendingBytes));
            if (!m_device.atEnd())
                return fail(m_device.errorString());
            return fail(m_sawRoot ? QStringLiteral("the file ends inside the GPX document")
                                  : QStringLiteral("Not a GPX file"));
        }
        m_bounded.markToken();
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (!onStart())
                return Status::Failed;
            break;
        case QXmlStreamReader::EndElement: {
            bool paused = false;
            if (!onEnd(sink, paused))
                return Status::Failed;
            if (paused)
                return Status::Paused;
            break;
        }
        case QXmlStreamReader::Characters:
            if (!onText())
                return Status::Failed;
            break;
        case QXmlStreamReader::DTD:
            // No GPX file needs one; entities would only make a small file large.
            return fail(QStringLiteral("a document type declaration is not allowed in GPX"));
        case QXmlStreamReader::EndDocument:
            if (!m_sawRoot)
                return fail(QStringLiteral("Not a GPX file"));
            return Status::Done;
        default:
            break;
        }
    }
}

bool GpxReader::onStart() {
    if (int(m_stack.size()) >= kMaxDepth) {
        fail(QStringLiteral("elements nested deeper than %1").arg(kMaxDepth));
        return false;
    }
    const QStringView name = m_xml.name();
    if (m_stack.empty()) {
        const QStringView ns = m_xml.namespaceUri();
        if (m_sawRoot || name != QLatin1String("gpx") ||
            (!ns.isEmpty() && ns != kGpx11 && ns != kGpx10)) {
            fail(QStringLiteral("Not a GPX file"));
            return false;
        }
        m_sawRoot = true;
        m_namespace = ns.toString();
        m_creator = m_xml.attributes().value(QLatin1String("creator")).toString().trimmed();
        m_stack.push_back(Role::Root);
        return true;
    }
    const Role parent = m_stack.back();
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
            m_pathKind = tag == Tag::Rte ? GpxKind::Route : GpxKind::Track;
            m_path = GpxPath();
            m_pathStarted = false;
            role = m_pathKind == GpxKind::Route ? Role::Route : Role::Track;
        }
        break;
    case Role::Route:
    case Role::Track:
        if (parent == Role::Route && tag == Tag::Rtept) {
            m_segmentStart = !m_pathStarted;
            startPoint(GpxKind::Route);
            role = Role::Point;
        } else if (parent == Role::Track && tag == Tag::Trkseg) {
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
    m_stack.push_back(role);
    return true;
}

GpxReader::Role GpxReader::pathChild(Tag tag, QStringView name) {
    switch (tag) {
    case Tag::Foreign:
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

GpxReader::Role GpxReader::pointChild(Tag tag, QStringView name) {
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
GpxReader::Role GpxReader::extensionChild(QStringView name, Role area) {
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
    ++m_points;
    m_pointKind = kind;
    m_point = GpxPoint();
    m_badField.clear();
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const auto& [key, limit] : {std::pair{"lat", 90.0}, std::pair{"lon", 180.0}}) {
        const QStringView text = attributes.value(QLatin1String(key));
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::abs(value) > limit) {
            if (m_badField.isEmpty()) {
                m_badField = QLatin1String(key);
                m_badValue = text.left(64).toString();
                m_badReason = text.isEmpty() ? QStringLiteral("is missing")
                              : ok           ? QStringLiteral("is out of range")
                                             : QStringLiteral("is not a number");
            }
            continue;
        }
        (key[1] == 'a' ? m_point.lat : m_point.lon) = value;
    }
}

bool GpxReader::onText() {
    if (m_stack.empty() || m_stack.back() != Role::Field)
        return true;
    if (m_text.size() + m_xml.text().size() > kMaxText) {
        fail(QStringLiteral("the text of <%1> is longer than %2 characters")
                 .arg(fieldName(m_field))
                 .arg(kMaxText));
        return false;
    }
    m_text.append(m_xml.text());
    return true;
}

void GpxReader::finishField() {
    const QStringView view = QStringView(m_text).trimmed();
    GpxPoint& p = m_point;
    const bool inPoint = m_stack.back() == Role::Point;
    switch (m_field) {
    case Field::Ele:
        p.ele = number(view);
        break;
    case Field::Time:
        p.time = gpxtime::parse(view);
        break;
    case Field::Name:
        (inPoint ? p.name : m_path.name) = view.toString();
        break;
    case Field::Cmt:
        (inPoint ? p.comment : m_path.comment) = view.toString();
        break;
    case Field::Desc:
        (inPoint ? p.description : m_path.description) = view.toString();
        break;
    case Field::Sym:
        p.symbol = view.toString();
        break;
    case Field::Number:
        m_path.number = view.toString();
        break;
    case Field::Depth:
        p.depth = number(view);
        break;
    case Field::Proximity:
        p.proximity = number(view);
        break;
    case Field::DisplayMode:
        p.displayMode = view.toString();
        break;
    case Field::DisplayColor:
        m_path.displayColor = view.toString();
        break;
    case Field::Street:
        p.street = p.street.isEmpty() ? view.toString() : p.street + u' ' + view.toString();
        break;
    case Field::City:
        p.city = view.toString();
        break;
    case Field::State:
        p.state = view.toString();
        break;
    case Field::Country:
        p.country = view.toString();
        break;
    case Field::None:
        break;
    }
    m_field = Field::None;
}

void GpxReader::startPath(GpxSink& sink) {
    if (m_pathStarted)
        return;
    m_pathStarted = true;
    if (wanted(m_pathKind))
        sink.pathStart(m_pathKind, m_path);
}

GpxSink::Flow GpxReader::deliver(GpxSink& sink) {
    if (!m_badField.isEmpty()) {
        sink.refused(m_points, m_badField, m_badValue, m_badReason);
        return GpxSink::Flow::Go;
    }
    const bool start = m_pointKind != GpxKind::Waypoint && m_segmentStart;
    if (m_pointKind != GpxKind::Waypoint)
        m_segmentStart = false;
    if (!wanted(m_pointKind))
        return GpxSink::Flow::Go;
    if (sink.point(m_pointKind, m_point, start) == GpxSink::Flow::Pause) {
        m_pending = true;
        m_pendingStart = start;
        return GpxSink::Flow::Pause;
    }
    return GpxSink::Flow::Go;
}

bool GpxReader::onEnd(GpxSink& sink, bool& paused) {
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
        if (m_pointKind != GpxKind::Waypoint)
            startPath(sink);
        paused = deliver(sink) == GpxSink::Flow::Pause;
    } else if (role == Role::Segment) {
        startPath(sink);
    }
    return true;
}

} // namespace trekora
