#include "io/GpxReader.h"

#include "io/GpxTime.h"

#include <algorithm>
#include <cmath>

namespace trekora {

namespace {

const QString kGpx11 = QStringLiteral("http://www.topografix.com/GPX/1/1");
const QString kGpx10 = QStringLiteral("http://www.topografix.com/GPX/1/0");

bool is(QStringView name, const char* text) {
    return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = QStringView(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

GpxReader::GpxReader(QIODevice& device) : m_device(device) {
    m_chunk.resize(kChunkBytes);
}

bool GpxReader::feed() {
    const qint64 got = m_device.read(m_chunk.data(), kChunkBytes);
    if (got <= 0) {
        m_deviceDone = true;
        return false;
    }
    m_xml.addData(m_chunk.first(got));
    m_fedSinceToken += got;
    return true;
}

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
            // More of the file is needed; a token that never ends within
            // bounds is a broken or hostile file, not a reason to read it all.
            if (m_fedSinceToken > kMaxPendingBytes)
                return fail(QStringLiteral("an element or text longer than %1 bytes")
                                .arg(kMaxPendingBytes));
            if (!feed()) {
                if (m_device.bytesAvailable() > 0 || !m_device.atEnd())
                    return fail(m_device.errorString());
                return fail(m_sawRoot ? QStringLiteral("the file ends inside the GPX document")
                                      : QStringLiteral("Not a GPX file"));
            }
            continue;
        }
        m_fedSinceToken = 0;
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
    Role role = Role::Ignore;
    switch (m_stack.back()) {
    case Role::Root:
        if (isGpx() && name == QLatin1String("wpt")) {
            startPoint(GpxKind::Waypoint);
            role = Role::Point;
        } else if (isGpx() && (name == QLatin1String("rte") || name == QLatin1String("trk"))) {
            m_pathKind = name == QLatin1String("rte") ? GpxKind::Route : GpxKind::Track;
            m_path = GpxPath();
            m_pathStarted = false;
            role = m_pathKind == GpxKind::Route ? Role::Route : Role::Track;
        }
        break;
    case Role::Route:
        if (isGpx() && name == QLatin1String("rtept")) {
            m_segmentStart = !m_pathStarted;
            startPoint(GpxKind::Route);
            role = Role::Point;
        } else {
            role = pathChild(name);
        }
        break;
    case Role::Track:
        if (isGpx() && name == QLatin1String("trkseg")) {
            m_segmentStart = true;
            role = Role::Segment;
        } else {
            role = pathChild(name);
        }
        break;
    case Role::Segment:
        if (isGpx() && name == QLatin1String("trkpt")) {
            startPoint(GpxKind::Track);
            role = Role::Point;
        }
        break;
    case Role::Point:
        role = pointChild(name);
        break;
    case Role::PointExtension:
    case Role::PathExtension:
        role = extensionChild(name, m_stack.back());
        break;
    case Role::Field:
    case Role::Ignore:
        break;
    }
    m_stack.push_back(role);
    return true;
}

GpxReader::Role GpxReader::pathChild(QStringView name) {
    if (!isGpx())
        return extensionChild(name, Role::PathExtension);
    static const std::pair<const char*, Field> fields[] = {{"name", Field::Name},
                                                           {"cmt", Field::Cmt},
                                                           {"desc", Field::Desc},
                                                           {"number", Field::Number}};
    for (const auto& [text, field] : fields)
        if (name == QLatin1String(text)) {
            startField(field, name);
            return Role::Field;
        }
    return name == QLatin1String("extensions") ? Role::PathExtension : Role::Ignore;
}

GpxReader::Role GpxReader::pointChild(QStringView name) {
    // GPX 1.0 puts other namespaces' elements straight into the point.
    if (!isGpx())
        return extensionChild(name, Role::PointExtension);
    static const std::pair<const char*, Field> fields[] = {
        {"ele", Field::Ele}, {"time", Field::Time}, {"name", Field::Name},
        {"cmt", Field::Cmt}, {"desc", Field::Desc}, {"sym", Field::Sym}};
    for (const auto& [text, field] : fields)
        if (name == QLatin1String(text)) {
            startField(field, name);
            return Role::Field;
        }
    return name == QLatin1String("extensions") ? Role::PointExtension : Role::Ignore;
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
    startField(field, name);
    return Role::Field;
}

void GpxReader::startField(Field field, QStringView name) {
    m_field = field;
    m_fieldName = name.toString();
    m_text.clear();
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
                 .arg(m_fieldName)
                 .arg(kMaxText));
        return false;
    }
    m_text += m_xml.text();
    return true;
}

void GpxReader::finishField() {
    const QString text = m_text.trimmed();
    GpxPoint& p = m_point;
    switch (m_field) {
    case Field::Ele:
        p.ele = number(text);
        break;
    case Field::Time:
        p.time = gpxtime::parse(text);
        break;
    case Field::Name:
        (m_stack.back() == Role::Point ? p.name : m_path.name) = text;
        break;
    case Field::Cmt:
        (m_stack.back() == Role::Point ? p.comment : m_path.comment) = text;
        break;
    case Field::Desc:
        (m_stack.back() == Role::Point ? p.description : m_path.description) = text;
        break;
    case Field::Sym:
        p.symbol = text;
        break;
    case Field::Number:
        m_path.number = text;
        break;
    case Field::Depth:
        p.depth = number(text);
        break;
    case Field::Proximity:
        p.proximity = number(text);
        break;
    case Field::DisplayMode:
        p.displayMode = text;
        break;
    case Field::DisplayColor:
        m_path.displayColor = text;
        break;
    case Field::Street:
        p.street = p.street.isEmpty() ? text : p.street + u' ' + text;
        break;
    case Field::City:
        p.city = text;
        break;
    case Field::State:
        p.state = text;
        break;
    case Field::Country:
        p.country = text;
        break;
    case Field::None:
        break;
    }
    m_field = Field::None;
    m_text.clear();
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
