/*
 * Turns one WalkSample into the NMEA 0183 lines a handheld sends. Each builder joins its fields
 * with commas and passes the body to sentence(), which adds the dollar sign, the checksum and CR
 * LF. The satellite sky is not stored but is worked out from the sample's time of day by skyAt(),
 * so GSA and GSV built from the same sample agree. epoch() sets the order of one burst, and the
 * builders fall back to empty fields when the sample has no fix.
 */
#include "sim/NmeaSentences.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace trekora::sim {

namespace {

// Multiply metres per second by these: 1.4 m/s is about 2.72 knots and 5.04 km/h.
constexpr double kKnotsPerMetreSecond = 3600.0 / 1852.0;
constexpr double kKmhPerMetreSecond = 3.6;
constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr double kMagneticVariation = 13.9; // east, as in Yosemite Valley
constexpr double kGeoidSeparation = -32.0;
constexpr int kGsaSlots = 12;
constexpr int kSatellitesPerGsv = 4;

struct Satellite {
    int prn;
    int elevation; // degrees, at the start of the day
    int azimuth;
};

// The sky over the unit: elevations and azimuths drift through the day.
constexpr Satellite kSky[] = {{4, 62, 40},  {5, 41, 118},  {9, 27, 301},  {12, 78, 210},
                              {17, 15, 75}, {24, 53, 266}, {25, 33, 160}, {29, 9, 341},
                              {31, 46, 12}, {2, 5, 230}};
constexpr int kSkySize = static_cast<int>(std::size(kSky));

// Fixed-point text, left-padded with zeros to `width`: 2.72 with one decimal and width 5 gives
// "002.7". Width 0 adds no padding.
QString number(double value, int decimals, int width = 0) {
    return QString::number(value, 'f', decimals).rightJustified(width, QLatin1Char('0'));
}

// hhmmss from the UTC time. With `fractional`, the milliseconds are cut to hundredths, so
// 12:34:56.789 gives "123456.78".
QString timeText(const WalkSample& s, bool fractional) {
    const QTime t = s.time.time();
    QString text = s.time.toString(QStringLiteral("HHmmss"));
    if (fractional)
        text += QStringLiteral(".%1").arg(t.msec() / 10, 2, 10, QLatin1Char('0'));
    return text;
}

// ddmm.mmmm or dddmm.mmmm and the hemisphere letter.
QString angle(double value, int degreeDigits) {
    // For -119.5829 with three degree digits, a is 119.5829, which is 119 degrees and 34.974
    // minutes, giving "11934.9740". The sign becomes the hemisphere letter in position().
    const double a = std::abs(value);
    int degrees = static_cast<int>(a);
    double minutes = (a - degrees) * 60.0;
    // Minutes are printed to four decimals, so a value that would print as 60.0000 is carried into
    // the degrees instead.
    if (std::round(minutes * 10000.0) >= 600000.0) { // 59.99999 rounds up to the next degree
        ++degrees;
        minutes = 0;
    }
    return QStringLiteral("%1%2")
        .arg(degrees, degreeDigits, 10, QLatin1Char('0'))
        .arg(minutes, 7, 'f', 4, QLatin1Char('0'));
}

QString position(const WalkSample& s) {
    return QStringList{
        angle(s.latitude, 2), s.latitude >= 0 ? QStringLiteral("N") : QStringLiteral("S"),
        angle(s.longitude, 3), s.longitude >= 0 ? QStringLiteral("E") : QStringLiteral("W")}
        .join(QLatin1Char(','));
}

double hdop(const WalkSample& s) {
    return std::max(0.8, s.eph / 3.0);
}

double vdop(const WalkSample& s) {
    return std::max(1.0, s.epv / 4.0);
}

struct SkyPosition {
    int prn;
    int elevation;
    int azimuth;
    int snr; // 0 when not heard
};

// Positions for all ten table satellites at the sample's time. Elevation swings ±20° around its
// table value, with a phase per satellite, and is clamped to 1..89. Azimuth turns 15° an hour, and
// the +360 keeps it positive before the modulo.
QList<SkyPosition> skyAt(const WalkSample& s) {
    const double hours = s.time.time().msecsSinceStartOfDay() / 3'600'000.0;
    QList<SkyPosition> sky;
    for (int i = 0; i < kSkySize; ++i) {
        const Satellite& sat = kSky[i];
        const int elevation = std::clamp(
            static_cast<int>(std::lround(sat.elevation + 20 * std::sin(hours / 2 + i))), 1, 89);
        const int azimuth = static_cast<int>(std::lround(sat.azimuth + 15 * hours + 360)) % 360;
        // The highest satellites are heard best; the unit uses the first
        // `satellites` of them.
        const int snr = i < s.satellites ? 30 + elevation / 5 : 0;
        sky.append({sat.prn, elevation, azimuth, snr});
    }
    return sky;
}

} // namespace

// The checksum XORs every byte of the body, leaving out the $ and *. Body "AB" gives 0x41 ^ 0x42 =
// 0x03, written "*03".
QByteArray NmeaSentences::sentence(const QString& body) {
    const QByteArray bytes = body.toLatin1();
    quint8 sum = 0;
    for (char c : bytes)
        sum ^= static_cast<quint8>(c);
    return '$' + bytes + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() +
           "\r\n";
}

QByteArray NmeaSentences::rmc(const WalkSample& s, bool fractionalTime) {
    const QString date = s.time.toString(QStringLiteral("ddMMyy"));
    // Without a fix, only the time, the V status and the date are filled. The four position
    // fields, speed, course and variation stay empty, so the field count matches the fixed form.
    if (!s.fix)
        return sentence(QStringList{
            QStringLiteral("GPRMC"),
            timeText(s, fractionalTime),
            QStringLiteral("V"),
            {},
            {},
            {},
            {},
            {},
            {},
            date,
            {},
            {}}.join(QLatin1Char(',')));
    // Speed goes out in knots and the constant magnetic variation with E. The course is the
    // sample's true course.
    return sentence(QStringList{
        QStringLiteral("GPRMC"), timeText(s, fractionalTime), QStringLiteral("A"), position(s),
        number(s.speed * kKnotsPerMetreSecond, 1, 5), number(s.course, 1, 5), date,
        number(kMagneticVariation, 1, 5), QStringLiteral("E")}
                        .join(QLatin1Char(',')));
}

QByteArray NmeaSentences::gga(const WalkSample& s, bool fractionalTime) {
    // Without a fix: quality 0 and satellite count "00". The two M unit fields are kept so the
    // field count matches a fixed sentence.
    if (!s.fix)
        return sentence(QStringList{
            QStringLiteral("GPGGA"),
            timeText(s, fractionalTime),
            {},
            {},
            {},
            {},
            QStringLiteral("0"),
            QStringLiteral("00"),
            {},
            {},
            QStringLiteral("M"),
            {},
            QStringLiteral("M"),
            {},
            {}}.join(QLatin1Char(',')));
    // Quality 1, the satellite count padded to two digits, HDOP from the error estimate and the
    // constant geoid separation. The last two empty fields are the DGPS age and station.
    return sentence(QStringList{
        QStringLiteral("GPGGA"),
        timeText(s, fractionalTime),
        position(s),
        QStringLiteral("1"),
        number(s.satellites, 0, 2),
        number(hdop(s), 1),
        number(s.altitude, 1),
        QStringLiteral("M"),
        number(kGeoidSeparation, 1),
        QStringLiteral("M"),
        {},
        {}}.join(QLatin1Char(',')));
}

QByteArray NmeaSentences::gsa(const WalkSample& s) {
    QStringList fields{QStringLiteral("GPGSA"), QStringLiteral("A"),
                       s.fix ? QStringLiteral("3") : QStringLiteral("1")};
    const QList<SkyPosition> sky = skyAt(s);
    // Twelve slots always follow. With a fix, the first `satellites` slots hold PRNs in table
    // order and the rest stay empty.
    for (int i = 0; i < kGsaSlots; ++i)
        fields << (s.fix && i < s.satellites && i < sky.size() ? number(sky[i].prn, 0, 2)
                                                               : QString());
    if (s.fix) {
        const double h = hdop(s), v = vdop(s);
        // PDOP is taken as the hypotenuse of HDOP and VDOP, so 1.0 and 1.2 give 1.6.
        fields << number(std::hypot(h, v), 1) << number(h, 1) << number(v, 1);
    } else {
        fields << QString() << QString() << QString();
    }
    return sentence(fields.join(QLatin1Char(',')));
}

QList<QByteArray> NmeaSentences::gsv(const WalkSample& s) {
    const QList<SkyPosition> sky = skyAt(s);
    // Four satellites per message, rounded up: ten satellites need three messages, and the last
    // holds two.
    const auto total = static_cast<int>((sky.size() + kSatellitesPerGsv - 1) / kSatellitesPerGsv);
    QList<QByteArray> out;
    for (int m = 0; m < total; ++m) {
        // Each message repeats the message count, then gives its own 1-based number and the
        // satellites in view.
        QStringList fields{QStringLiteral("GPGSV"), QString::number(total), QString::number(m + 1),
                           number(static_cast<double>(sky.size()), 0, 2)};
        for (qsizetype i = m * kSatellitesPerGsv;
             i < std::min<qsizetype>(sky.size(), (m + 1) * kSatellitesPerGsv); ++i) {
            const SkyPosition& p = sky[i];
            fields << number(p.prn, 0, 2) << number(p.elevation, 0, 2) << number(p.azimuth, 0, 3)
                   << (p.snr > 0 ? number(p.snr, 0, 2) : QString());
        }
        out.append(sentence(fields.join(QLatin1Char(','))));
    }
    return out;
}

QByteArray NmeaSentences::vtg(const WalkSample& s) {
    if (!s.fix)
        return sentence(QStringLiteral("GPVTG,,T,,M,,N,,K"));
    // Magnetic course is true course minus the east variation, wrapped, so 5.0° true gives 351.1°
    // magnetic.
    const double magnetic = std::fmod(s.course - kMagneticVariation + 360.0, 360.0);
    return sentence(QStringList{QStringLiteral("GPVTG"), number(s.course, 1, 5),
                                QStringLiteral("T"), number(magnetic, 1, 5), QStringLiteral("M"),
                                number(s.speed * kKnotsPerMetreSecond, 1, 5), QStringLiteral("N"),
                                number(s.speed * kKmhPerMetreSecond, 1, 5), QStringLiteral("K")}
                        .join(QLatin1Char(',')));
}

QByteArray NmeaSentences::pgrme(const WalkSample& s) {
    if (!s.fix)
        return sentence(QStringLiteral("PGRME,,M,,M,,M"));
    return sentence(QStringList{QStringLiteral("PGRME"), number(s.eph, 1), QStringLiteral("M"),
                                number(s.epv, 1), QStringLiteral("M"), number(s.epe, 1),
                                QStringLiteral("M")}
                        .join(QLatin1Char(',')));
}

QByteArray NmeaSentences::pgrmz(const WalkSample& s) {
    // Altitude in whole feet, so 1208 m gives 3963. It is written whatever the fix, and epoch()
    // leaves it out without one.
    return sentence(QStringLiteral("PGRMZ,%1,f,3").arg(std::lround(s.altitude * kFeetPerMetre)));
}

QByteArray NmeaSentences::pgrmm() {
    return sentence(QStringLiteral("PGRMM,WGS 84"));
}

// RMC and GGA always lead. The once-a-second group is added only when the caller asks, so the
// caller decides which epochs carry it.
QList<QByteArray> NmeaSentences::epoch(const WalkSample& s, bool withSlow, bool fractionalTime) {
    QList<QByteArray> out{rmc(s, fractionalTime), gga(s, fractionalTime), vtg(s), pgrme(s)};
    if (s.fix)
        out.append(pgrmz(s)); // the unit has no altitude to give without a fix
    if (withSlow) {
        out.append(gsa(s));
        out.append(gsv(s));
        out.append(pgrmm());
    }
    return out;
}

} // namespace trekora::sim
