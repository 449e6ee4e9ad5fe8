// The NMEA intake: sentences fill the sentence store; each RMC sentence with
// a fix builds a real-time row from the store and logs it.
#include "realtime/RealTimeTracking.h"

#include "core/TextConventions.h"
#include "realtime/Geodesy.h"
#include "realtime/RealTimeHosts.h"
#include "table/GpsTable.h"

#include <QFile>
#include <cmath>
#include <optional>

namespace trekora::realtime {

namespace {

constexpr double kFeetPerMetre = 3.28084;

// ddmm.mmmm (or dddmm.mmmm) as degrees, rounded to six decimals, negative for
// the hemisphere `negative` names; none when the text is no number or the
// result lies beyond `limit` degrees.
std::optional<double> nmeaDegrees(const QString& value, const QString& direction,
                                  QLatin1String negative, double limit) {
    if (!text::isNumeric(value))
        return std::nullopt;
    const double v = text::val(value);
    const double degrees = std::trunc(v / 100);
    const double position = std::nearbyint((degrees + (v - 100 * degrees) / 60) * 1e6) / 1e6;
    if (!(std::abs(position) <= limit))
        return std::nullopt;
    return direction.toLower() == negative ? -position : position;
}

// ddmmyy as mm/dd/20yy.
QString nmeaDate(const QString& d) {
    return d.mid(2, 2) + QLatin1Char('/') + d.left(2) + QStringLiteral("/20") + d.mid(4, 2);
}

// hhmmss(.ss) as hh:mm:ss; a text that is no number stays as it is.
QString nmeaTime(const QString& t) {
    const double value = std::abs(text::val(t));
    if (!text::isNumeric(t) || !(value < 1e15))
        return t;
    QString digits = QString::number(qint64(std::nearbyint(value)));
    digits = digits.rightJustified(6, QLatin1Char('0'));
    digits.insert(digits.size() - 2, QLatin1Char(':'));
    digits.insert(digits.size() - 5, QLatin1Char(':'));
    return digits;
}

// An RMC sentence without a position (a receiver that has no fix yet).
bool withoutFix(const QStringList& fields) {
    return fields.value(3).trimmed().isEmpty() || fields.value(5).trimmed().isEmpty();
}

} // namespace

void RealTimeTracking::onSentence(const QString& sentence) {
    m_host.showNmeaMode();
    if (!sentence.contains(QLatin1Char(',')))
        return;
    const QStringList fields = sentence.split(QLatin1Char(','));
    if (!m_host.realTimeFlag())
        return;
    m_store.store(fields);
    if (fields[0] != QLatin1String("$GPRMC"))
        return;
    // A receiver without a position is not somewhere at 0,0: nothing is
    // logged, and the store keeps what it has for the next fix.
    if (withoutFix(fields))
        return;

    const bool meters = m_host.metersTicked();
    const double g = meters ? 1 : kFeetPerMetre;
    const QString unitWord = meters ? QStringLiteral(" meters") : QStringLiteral(" feet");
    QStringList values = {QStringLiteral("RTIMEWPT"), nextIdent()};

    const std::optional<double> lat =
        nmeaDegrees(m_store.text(QStringLiteral("lat")), m_store.text(QStringLiteral("lat_dir")),
                    QLatin1String("s"), 90);
    const std::optional<double> lon =
        nmeaDegrees(m_store.text(QStringLiteral("long")), m_store.text(QStringLiteral("long_dir")),
                    QLatin1String("w"), 180);
    // A position that does not read as one is not logged at 0,0 either.
    if (!lat || !lon)
        return;
    const double latitude = *lat;
    const double longitude = *lon;
    m_host.showPosition(text::numberText(latitude), text::numberText(longitude));
    values << text::numberText(latitude) << text::numberText(longitude);

    const ProjectedPosition projected = project(longitude, latitude);
    reportProjectionFailure(projected);
    // Positions on another datum keep their geographic coordinates.
    if (m_store.contains(QStringLiteral("datum")) &&
        m_store.text(QStringLiteral("datum")).toLower() != QLatin1String("wgs 84"))
        values << text::format(latitude, u"##0.00000000")
               << text::format(longitude, u"##0.00000000");
    else if (projected.ok)
        values << text::format(projected.y, u"##0.00000000")
               << text::format(projected.x, u"##0.00000000");
    else
        values << QString() << QString();

    double azimuth = 0;
    if (m_acceptance.last())
        azimuth = Calculate_Azimuth(m_acceptance.last()->latitude, m_acceptance.last()->longitude,
                                    latitude, longitude);

    QString altitude = QStringLiteral("0");
    if (m_store.contains(QStringLiteral("alt"))) {
        altitude = text::format(m_store.number(QStringLiteral("alt")) * g, u"####0.0");
        m_host.showAltitude(altitude + unitWord);
    }
    values << altitude;
    const QString epe = text::format(m_store.number(QStringLiteral("epe")) * g, u"####0.0");
    m_host.showEpe(epe + unitWord);
    values << epe << text::format(m_store.number(QStringLiteral("eph")) * g, u"####0.0")
           << text::format(m_store.number(QStringLiteral("epv")) * g, u"####0.0");
    for (const char* key : {"pdop", "hdop", "vdop", "speed", "course", "mvar", "mdir", "datum",
                            "pfix", "east", "north", "up"}) {
        const QString k = QString::fromLatin1(key);
        values << (m_store.contains(k) ? m_store.text(k) : QStringLiteral("0"));
    }
    values << text::format(m_store.number(QStringLiteral("depth")) * g, u"####0.00");
    QString date = QStringLiteral("0");
    // An empty field (no fix yet) makes no date or time text.
    if (!m_store.text(QStringLiteral("date")).isEmpty()) {
        date = nmeaDate(m_store.text(QStringLiteral("date")));
        m_host.showDate(date);
    }
    QString time = QStringLiteral("0");
    if (!m_store.text(QStringLiteral("time")).isEmpty()) {
        time = nmeaTime(m_store.text(QStringLiteral("time")));
        m_host.showTime(time);
    }
    values << date << time << QStringLiteral(" ");

    const QString storedEpe = m_store.contains(QStringLiteral("epe"))
                                  ? m_store.text(QStringLiteral("epe"))
                                  : QStringLiteral("0");
    const QString text = pointText(projected, storedEpe);
    m_host.showProjected(projected.xText, projected.yText);

    const bool single = m_log.SinglePointRequested;
    const QDateTime now = m_host.now();
    if (!m_acceptance.accepts(m_options, latitude, longitude, now, single))
        return; // the store is kept for the next position
    m_acceptance.remember(latitude, longitude, now);

    if (!nmeaHostStep(livePoint(longitude, latitude, projected, text::val(storedEpe), azimuth),
                      text, projected.ok))
        return;

    bool appended = false;
    const LiveRow row = appendRow(values, appended);
    // A full table does not end the log: the position is logged all the same.
    if (!appended)
        m_host.setMessage(QStringLiteral("The Table is Full"));
    logPosition(row);
    m_store.clear();
}

bool RealTimeTracking::nmeaHostStep(const LivePoint& point, const QString& text, bool projected) {
    bool gis = false;
    DesktopPartners* partners = m_hosts ? m_hosts->partners() : nullptr;
    LiveMapDisplay* map = m_hosts ? m_hosts->mapDisplay() : nullptr;
    if (partners && partners->landviewPresent()) {
        if (projected)
            partners->landviewSendPosition(text);
        gis = true;
    } else if (partners && partners->arcviewPresent()) {
        // The desktop partner leaves this marker when it wants tracking to end.
        const QString marker = m_host.temporaryShapefile() + QStringLiteral(".done");
        if (QFile::exists(marker)) {
            QFile::remove(marker);
            mnuStopRealTime_Click();
            return false;
        }
        if (projected)
            partners->arcviewExecute(arcviewPositionCommand(text));
        gis = true;
    } else if (map) {
        if (projected)
            map->RT_SendPoint(point);
        gis = true;
    }
    m_host.enableGisDisplay(gis, map != nullptr);
    return true;
}

} // namespace trekora::realtime
