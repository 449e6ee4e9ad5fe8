// The recorded receiver logs through the NMEA intake: every RMC sentence
// that carries a position becomes one row, at the position it names.
#include "realtime/TrackingFixture.h"

#include <QFile>
#include <cmath>

using namespace trekora;
using namespace trekora::test;

namespace {

// True when the sentence's checksum (if it has one) matches, as the link checks.
bool checksumOk(const QByteArray& line) {
    // Without a '*', a line passes only if it starts with '$'; a line without '$' fails either
    // way.
    const qsizetype star = line.lastIndexOf('*');
    if (!line.startsWith('$') || star < 0)
        return line.startsWith('$');
    int sum = 0;
    // XOR of every byte between '$' and '*', compared with the two hex digits after the star; a
    // pair that is not hex fails through ok.
    for (qsizetype i = 1; i < star; ++i)
        sum ^= quint8(line[i]);
    bool ok = false;
    return line.mid(star + 1, 2).toInt(&ok, 16) == sum && ok;
}

double degrees(const QByteArray& field, const QByteArray& hemisphere) {
    const double v = field.toDouble();
    // From ddmm.mmmm to degrees: 4807.038 gives 48 + 7.038/60 = 48.1173; S and W make it negative.
    const double d = std::floor(v / 100) + std::fmod(v, 100) / 60;
    return hemisphere == "S" || hemisphere == "W" ? -d : d;
}

class NmeaLogsTest : public TrackingTest {};

TEST_F(NmeaLogsTest, RmcSentencesBecomeRowsAtTheirPositions) {
    host.nmea = true;
    for (const char* name :
         {"GPSmap-76S.log", "foretrex-201.log", "garmin-geko201.log", "garmin38.log",
          "garmin48.log", "nmea-fuzzy-cases.log", "garmin18x-bin.log"}) {
        SCOPED_TRACE(name);
        QFile file(testData(QStringLiteral("nmea/") + QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        tracking->mnuStartRealTime_Click();
        QList<std::pair<double, double>> expected;
        for (QByteArray line : file.readAll().split('\n')) {
            line = line.trimmed();
            // A line that fails the checksum is neither fed nor expected.
            if (!checksumOk(line))
                continue;
            tracking->onSentence(QString::fromLatin1(line));
            const QList<QByteArray> f = line.split(',');
            // Only an RMC with both latitude and longitude fields expects a row; size above 6
            // keeps f[6] in range.
            if (f[0] == "$GPRMC" && f.size() > 6 && !f[3].isEmpty() && !f[5].isEmpty())
                expected.append({degrees(f[3], f[4]), degrees(f[5], f[6])});
        }
        ASSERT_EQ(records(), expected.size());
        for (int r = 1; r <= records(); ++r) {
            EXPECT_NEAR(cell(r, "lat").toDouble(), expected[r - 1].first, 1e-6) << r;
            EXPECT_NEAR(cell(r, "long").toDouble(), expected[r - 1].second, 1e-6) << r;
            // Idents number the rows from rt1 in order.
            EXPECT_EQ(cell(r, "ident"), QStringLiteral("rt%1").arg(r));
        }
        // Stopping before the next file gives each file its own session and rows.
        tracking->mnuStopRealTime_Click();
    }
}

} // namespace
