#pragma once

#include "sim/PositionWalk.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace trekora::sim {

// The sentences a Garmin handheld in NMEA mode sends for one position:
// RMC, GGA, GSA, GSV, VTG and the Garmin sentences PGRME (error
// estimates), PGRMZ (altitude in feet) and PGRMM (map datum), each with its
// checksum and line end. Without a fix the position fields are empty, RMC
// says V and GGA quality 0, as the units do.
class NmeaSentences {
public:
    // "$" + body + "*" + checksum + CR LF.
    static QByteArray sentence(const QString& body);

    // One epoch, most important first (RMC, GGA, VTG, PGRME, PGRMZ), then,
    // when `withSlow`, the sentences a unit sends once a second (GSA, the GSV
    // group, PGRMM). `fractionalTime` writes hhmmss.ss for rates above 1 Hz.
    static QList<QByteArray> epoch(const WalkSample& s, bool withSlow, bool fractionalTime);

    static QByteArray rmc(const WalkSample& s, bool fractionalTime);
    static QByteArray gga(const WalkSample& s, bool fractionalTime);
    static QByteArray gsa(const WalkSample& s);
    static QList<QByteArray> gsv(const WalkSample& s);
    static QByteArray vtg(const WalkSample& s);
    static QByteArray pgrme(const WalkSample& s);
    static QByteArray pgrmz(const WalkSample& s);
    static QByteArray pgrmm();
};

} // namespace trekora::sim
