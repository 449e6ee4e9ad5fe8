#include "proj/DirectPipeline.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace trekora {

namespace {

struct Parameter {
    QString key;
    QString value; // empty for a flag such as +south
    bool hasValue = false;

    QString text() const { return u'+' + key + (hasValue ? u'=' + value : QString()); }
};

// Parameters a step of the pipeline cannot carry as they stand, or that
// make the datum more than a +towgs84 shift.
const QStringList kUnsupported = {
    QStringLiteral("nadgrids"),   QStringLiteral("geoidgrids"), QStringLiteral("pm"),
    QStringLiteral("axis"),       QStringLiteral("vunits"),     QStringLiteral("vto_meter"),
    QStringLiteral("init"),       QStringLiteral("geoc"),       QStringLiteral("lon_wrap"),
    QStringLiteral("R_A"),        QStringLiteral("R_V"),        QStringLiteral("R_a"),
    QStringLiteral("R_g"),        QStringLiteral("R_h"),        QStringLiteral("R_lat_a"),
    QStringLiteral("R_lat_g"),    QStringLiteral("inv"),        QStringLiteral("step"),
    QStringLiteral("hgridshift"), QStringLiteral("wktext"),
};
// Parameters that describe the ellipsoid, for the geocentric steps.
const QStringList kEllipsoid = {QStringLiteral("ellps"), QStringLiteral("a"), QStringLiteral("b"),
                                QStringLiteral("rf"),    QStringLiteral("f"), QStringLiteral("es"),
                                QStringLiteral("e"),     QStringLiteral("R")};
// Projections whose result is not plain x/y (or lat/long) of one ellipsoid.
const QStringList kUnsupportedProjections = {
    QStringLiteral("pipeline"), QStringLiteral("geocent"), QStringLiteral("cart"),
    QStringLiteral("ob_tran"),  QStringLiteral("helmert"), QStringLiteral("vgridshift"),
};

std::optional<std::vector<Parameter>> parse(const QString& definition) {
    std::vector<Parameter> parameters;
    for (const QString& token : definition.split(u' ', Qt::SkipEmptyParts)) {
        if (!token.startsWith(u'+') || token.size() < 2)
            return std::nullopt;
        const qsizetype equals = token.indexOf(u'=');
        Parameter p;
        p.key = token.mid(1, equals < 0 ? -1 : equals - 1);
        if (equals >= 0) {
            p.value = token.mid(equals + 1);
            p.hasValue = true;
        }
        if (p.key.isEmpty() || kUnsupported.contains(p.key))
            return std::nullopt;
        const auto same = [&](const Parameter& q) { return q.key == p.key; };
        // A repeated parameter: which one PROJ takes is its own business.
        if (std::any_of(parameters.begin(), parameters.end(), same))
            return std::nullopt;
        parameters.push_back(p);
    }
    return parameters;
}

const Parameter* find(const std::vector<Parameter>& parameters, const char* key) {
    for (const Parameter& p : parameters)
        if (p.key == QLatin1String(key))
            return &p;
    return nullptr;
}

// The shift to WGS 84 as helmert parameters; empty for none at all.
// std::nullopt when the datum is not one this builder knows.
std::optional<QStringList> helmertOf(const std::vector<Parameter>& parameters) {
    if (const Parameter* towgs84 = find(parameters, "towgs84")) {
        const QStringList values = towgs84->value.split(u',');
        if (values.size() != 3 && values.size() != 7)
            return std::nullopt;
        for (const QString& v : values) {
            bool ok = false;
            v.toDouble(&ok);
            if (!ok)
                return std::nullopt;
        }
        static const char* const kNames[] = {"x", "y", "z", "rx", "ry", "rz", "s"};
        QStringList helmert;
        for (qsizetype i = 0; i < values.size(); ++i)
            helmert << u'+' + QLatin1String(kNames[i]) + u'=' + values[i];
        if (values.size() == 7)
            helmert << QStringLiteral("+convention=position_vector");
        return helmert;
    }
    return QStringList();
}

// PROJ will not relate WGS 84 to a body other than the Earth; neither does
// this builder. Earth ellipsoids have a semi-major axis near 6378 km.
bool earthSized(const std::vector<Parameter>& parameters) {
    constexpr double kLeast = 6.3e6;
    constexpr double kMost = 6.4e6;
    for (const char* key : {"a", "R", "b"})
        if (const Parameter* p = find(parameters, key)) {
            bool ok = false;
            const double size = p->value.toDouble(&ok);
            if (!ok || size < kLeast || size > kMost)
                return false;
        }
    return true;
}

// NAD83 to WGS 84 (1), PROJ's null transformation: its area's box.
constexpr GeographicBox kNad83NullShift{-172.54, 23.81, -47.74, 86.46};

QString reversed(QStringList steps) {
    std::reverse(steps.begin(), steps.end());
    for (QString& step : steps)
        step =
            step.startsWith(QLatin1String("+inv ")) ? step.mid(5) : QStringLiteral("+inv ") + step;
    return QStringLiteral("+proj=pipeline +step ") + steps.join(QStringLiteral(" +step "));
}

// The ellipsoid (for the geocentric steps) and the projection step of a
// definition; the ellipsoid comes from its own parameters or its datum.
struct Parts {
    QStringList ellipsoid;
    QStringList projection;
};

std::optional<Parts> partsOf(const std::vector<Parameter>& parameters) {
    const Parameter* datum = find(parameters, "datum");
    if (datum && datum->value != QLatin1String("WGS84") && datum->value != QLatin1String("NAD83"))
        return std::nullopt;
    // A datum on WGS 84's axes is no shift (as PROJ's null transformation
    // for NAD83); a +towgs84 clause beside it would contradict it.
    if (datum && find(parameters, "towgs84"))
        return std::nullopt;
    if (const Parameter* type = find(parameters, "type");
        type && type->value != QLatin1String("crs"))
        return std::nullopt;
    Parts parts;
    for (const Parameter& p : parameters) {
        if (kEllipsoid.contains(p.key))
            parts.ellipsoid << p.text();
        if (p.key != QLatin1String("datum") && p.key != QLatin1String("towgs84") &&
            p.key != QLatin1String("no_defs") && p.key != QLatin1String("type"))
            parts.projection << p.text();
    }
    if (datum) {
        if (!parts.ellipsoid.isEmpty())
            return std::nullopt;
        parts.ellipsoid << (datum->value == QLatin1String("WGS84")
                                ? QStringLiteral("+ellps=WGS84")
                                : QStringLiteral("+ellps=GRS80"));
        parts.projection << parts.ellipsoid;
    }
    // Without an ellipsoid PROJ would choose one; leave that to it.
    if (parts.ellipsoid.isEmpty() || !earthSized(parameters))
        return std::nullopt;
    return parts;
}

bool isGeographic(const Parameter& projection) {
    for (const char* name : {"longlat", "latlong", "lonlat", "latlon"})
        if (projection.value == QLatin1String(name))
            return true;
    return false;
}

} // namespace

std::optional<DirectPipeline> directPipeline(const QString& definition) {
    const auto parsed = parse(definition);
    if (!parsed)
        return std::nullopt;
    const Parameter* projection = find(*parsed, "proj");
    if (!projection || !projection->hasValue || kUnsupportedProjections.contains(projection->value))
        return std::nullopt;
    const auto parts = partsOf(*parsed);
    const auto helmert = helmertOf(*parsed);
    if (!parts || !helmert)
        return std::nullopt;

    QStringList steps{QStringLiteral("+proj=unitconvert +xy_in=deg +xy_out=rad")};
    if (!helmert->isEmpty())
        steps << QStringLiteral("+proj=push +v_3") << QStringLiteral("+proj=cart +ellps=WGS84")
              << QStringLiteral("+inv +proj=helmert ") + helmert->join(u' ')
              << QStringLiteral("+inv +proj=cart ") + parts->ellipsoid.join(u' ')
              << QStringLiteral("+proj=pop +v_3");
    if (isGeographic(*projection)) {
        // Longitude/latitude stays in degrees, whatever else the definition says.
        if (find(*parsed, "lon_0") || find(*parsed, "units") || find(*parsed, "to_meter"))
            return std::nullopt;
        steps << QStringLiteral("+proj=unitconvert +xy_in=rad +xy_out=deg");
    } else {
        steps << parts->projection.join(u' ');
    }
    DirectPipeline result;
    result.forward =
        QStringLiteral("+proj=pipeline +step ") + steps.join(QStringLiteral(" +step "));
    result.inverse = reversed(steps);
    if (const Parameter* datum = find(*parsed, "datum"); datum && datum->value == "NAD83")
        result.validWithin = kNad83NullShift;
    return result;
}

} // namespace trekora
