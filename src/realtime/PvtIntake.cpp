// The PVT intake: one record of the receiver's position stream becomes a
// real-time row, a logged position and a position for the GIS hosts.
#include "realtime/RealTimeTracking.h"

#include "core/TextConventions.h"
#include "gps/GarminRecords.h"
#include "realtime/Geodesy.h"
#include "realtime/RealTimeHosts.h"
#include "table/GpsTable.h"

#include <algorithm>
#include <limits>

namespace trekora::realtime {

namespace {

constexpr double kNoAltitude = 1e9;
constexpr double kMetresPerFoot = 0.3048;

// The altitude in whole units (halves to even), 0 when the receiver has none.
qint64 wholeAltitude(const PvtRecord& pvt, double unit) {
    if (double(pvt.alt) >= kNoAltitude)
        return 0;
    const double value = (double(pvt.alt) + double(pvt.msl_hght)) / unit;
    // Clamped rather than wrapped: a wild reading must not become a valid-looking one.
    constexpr double limit = double(std::numeric_limits<std::int32_t>::max());
    return text::roundHalfEven(std::clamp(value, -limit - 1, limit));
}

QString dateText(const DateTimeRecord& t) {
    return QStringLiteral("%1/%2/%3").arg(t.month).arg(t.day).arg(t.year);
}

// Minutes and seconds with two digits (9:05:03), so the text reads as a time.
QString timeText(const DateTimeRecord& t) {
    return QStringLiteral("%1:%2:%3")
        .arg(t.hour)
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(t.second, 2, 10, QLatin1Char('0'));
}

} // namespace

void RealTimeTracking::onPvt(const PvtRecord& pvt) {
    const double latitude = pvt.latitude;
    const double longitude = pvt.longitude;
    m_host.showPosition(text::format(latitude, u"##0.00000000"),
                        text::format(longitude, u"###0.00000000"));
    const ProjectedPosition projected = project(longitude, latitude);
    m_host.showProjected(projected.xText, projected.yText);

    const bool feet = !m_host.metersTicked();
    const double unit = feet ? kMetresPerFoot : 1;
    const QString unitWord = feet ? QStringLiteral("feet") : QStringLiteral("meters");
    const qint64 altitude = wholeAltitude(pvt, unit);
    m_host.showAltitude(QString::number(altitude) + QLatin1Char(' ') + unitWord);
    const QString epe = text::format(double(pvt.epe) / unit / 2, u"#0.0");
    m_host.showEpe(epe);

    // Positions outside tracking (the connection's and the information
    // refresh's) only update the labels.
    if ((latitude == 0 && longitude == 0) || !m_host.stopCommandEnabled() ||
        !m_host.realTimeFlag()) {
        mnuStopRealTime_Click();
        return;
    }
    reportProjectionFailure(projected);

    const bool single = m_log.SinglePointRequested;
    const QDateTime now = m_host.now();
    if (!m_acceptance.accepts(m_options, latitude, longitude, now, single))
        return;
    double azimuth = 0;
    if (m_acceptance.last() && !single)
        azimuth = Calculate_Azimuth(m_acceptance.last()->latitude, m_acceptance.last()->longitude,
                                    latitude, longitude);
    m_acceptance.remember(latitude, longitude, now);

    // Asked before the row takes its identifier: positions that arrive while
    // the receiver answers are handled first and must not share it.
    const std::optional<DateTimeRecord> clock = m_host.requestDateTime();
    const auto rowAltitude = std::clamp<qint64>(altitude, std::numeric_limits<qint16>::min(),
                                                std::numeric_limits<qint16>::max());
    QStringList values = {QStringLiteral("RTIMEWPT"),
                          nextIdent(),
                          text::format(latitude, u"##0.00000000"),
                          text::format(longitude, u"##0.00000000"),
                          projected.ok ? text::format(projected.y, u"##0.00000000") : QString(),
                          projected.ok ? text::format(projected.x, u"##0.00000000") : QString(),
                          QString::number(rowAltitude),
                          epe,
                          text::format(double(pvt.eph) / unit / 2, u"#0.0"),
                          text::format(double(pvt.epv) / unit / 2, u"#0.0")};
    for (int i = 0; i < 8; ++i)
        values << QString(); // pdop, hdop, vdop, speed, course, mvar, mdir, datum
    values << QString::number(pvt.fix) << text::format(double(pvt.east) / unit, u"##0.00")
           << text::format(double(pvt.north) / unit, u"##0.00")
           << text::format(double(pvt.up) / unit, u"##0.00") << QString();
    values << (clock ? dateText(*clock) : QString()) << (clock ? timeText(*clock) : QString());

    bool appended = false;
    const LiveRow row = appendRow(values, appended);
    if (!appended)
        m_host.setMessage(QStringLiteral("The Table is Full"));
    else if (m_table.recordCounter() > 1)
        m_host.setMessage(QStringLiteral("Logged ") + QString::number(m_table.recordCounter()) +
                          QStringLiteral(" real time points"));
    logPosition(row);
    pvtHostStep(livePoint(longitude, latitude, projected, text::val(epe), azimuth),
                pointText(projected, epe), projected.ok);
}

void RealTimeTracking::pvtHostStep(const LivePoint& point, const QString& text, bool projected) {
    // A position that arrives while an earlier one is with the hosts skips them.
    if (m_host.linkBusy())
        return;
    m_host.setLinkBusy(true);
    bool gis = false;
    DesktopPartners* partners = m_hosts ? m_hosts->partners() : nullptr;
    LiveMapDisplay* map = m_hosts ? m_hosts->mapDisplay() : nullptr;
    if (partners && partners->landviewPresent()) {
        if (projected)
            partners->landviewSendPosition(text);
        gis = true;
    }
    if (partners && partners->arcviewPresent()) {
        if (projected)
            partners->arcviewExecute(arcviewPositionCommand(text));
        gis = true;
    }
    if (map) {
        if (projected)
            map->RT_SendPoint(point);
        gis = true;
    }
    m_host.enableGisDisplay(gis, map != nullptr);
    m_host.setLinkBusy(false);
}

} // namespace trekora::realtime
