// The simulated receiver's live position stream through the link, over a
// real pseudo-terminal: PVT records and NMEA sentences, the rate, and a fix
// that comes and goes.
#include "core/Settings.h"
#include "gps/GarminLink.h"
#include "gps/PositionSource.h"
#include "sim/SimulatedReceiver.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace trekora;
using namespace trekora::sim;

namespace {

constexpr double kMetresPerDegree = 111320.0;

double metresBetween(const gps::PositionFix& a, const gps::PositionFix& b) {
    const double north = (b.latitude - a.latitude) * kMetresPerDegree;
    const double east =
        (b.longitude - a.longitude) * kMetresPerDegree * std::cos(a.latitude * M_PI / 180.0);
    return std::hypot(east, north);
}

// What one stream brought: every reading the unit sent (with or without a
// fix) and the positions the program's position source made of them.
struct Stream {
    int readings = 0;
    int readingsWithoutFix = 0;
    int fixesAfterLoss = 0; // readings with a fix after one without
    QList<gps::PositionFix> fixes;
    QStringList lines, sentences;
};

class PositionStream : public test::TestEnvironment {
protected:
    void TearDown() override {
        link.ClosePort();
        sim.reset();
        TestEnvironment::TearDown();
    }

    // Runs the unit in the given mode for `ms` and records what arrives.
    void run(SimConfig config, int ms, Stream& out) {
        config.ackTimeoutMs = 250;
        sim = std::make_unique<SimulatedReceiver>(config, SimData::demo(DemoSet::Yosemite));
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        sim->assignToPort(1);

        gps::PvtPositionSource pvtSource;
        gps::NmeaPositionSource nmeaSource;
        pvtSource.attach(link);
        nmeaSource.attach(link);
        for (gps::PositionSource* s : {static_cast<gps::PositionSource*>(&pvtSource),
                                       static_cast<gps::PositionSource*>(&nmeaSource)})
            QObject::connect(s, &gps::PositionSource::positionReceived,
                             [&](const gps::PositionFix& f) { out.fixes.append(f); });
        bool lost = false;
        auto reading = [&](bool fix) {
            ++out.readings;
            out.readingsWithoutFix += fix ? 0 : 1;
            out.fixesAfterLoss += fix && lost ? 1 : 0;
            lost = !fix;
        };
        QObject::connect(&link, &GarminLink::pvtReceived,
                         [&](const PvtRecord& pvt) { reading(pvt.fix >= 2); });
        QObject::connect(&link, &GarminLink::LineReceived,
                         [&](const QString& line) { out.lines.append(line); });
        QObject::connect(&link, &GarminLink::sentenceReceived, [&](const QString& s) {
            out.sentences.append(s);
            if (s.startsWith(QLatin1String("$GPRMC")))
                reading(s.section(QLatin1Char(','), 2, 2) == QLatin1String("A"));
        });

        GarminLink::Timing timing;
        timing.ackTimeoutMs = 250;
        timing.retries = 1;
        link.setTiming(timing);
        link.setPort(1);
        link.setSettings(config.nmea ? QStringLiteral("4800,N,8,1") : QStringLiteral("9600,N,8,1"));
        ASSERT_TRUE(link.OpenPort());
        if (!config.nmea)
            link.StartPositionStream();
        QTest::qWait(ms);
        link.StopPositionStream();
        link.ClosePort();
        QObject::disconnect(&link, nullptr, nullptr, nullptr);
    }

    GarminLink link;
    std::unique_ptr<SimulatedReceiver> sim;
};

} // namespace

TEST_F(PositionStream, PositionsMoveAtTheChosenRateInBothModes) {
    struct Case {
        const char* name;
        bool nmea;
        int rate;
    };
    const Case cases[] = {{"PVT at 1 Hz", false, 1},
                          {"PVT at 5 Hz", false, 5},
                          {"NMEA at 5 Hz", true, 5},
                          {"NMEA at 10 Hz", true, 10}};
    constexpr int kRunMs = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimConfig config;
        config.nmea = c.nmea;
        config.rateHz = c.rate;
        Stream s;
        QElapsedTimer clock;
        clock.start();
        run(config, kRunMs, s);
        const double seconds = clock.elapsed() / 1000.0;
        // Roughly the rate: timers on a loaded machine run late, never early.
        EXPECT_LE(s.readings, c.rate * seconds + 2);
        EXPECT_GE(s.readings, c.rate * kRunMs / 1000 / 2);
        // Every reading has a fix (the stream may be cut between an epoch's
        // RMC and GGA when the port closes).
        EXPECT_NEAR(s.fixes.size(), s.readings, 1);
        ASSERT_GE(s.fixes.size(), 2);
        // A walker: each step is a little way on from the last.
        const double walked = metresBetween(s.fixes.first(), s.fixes.last());
        EXPECT_GT(walked, 0.5);
        for (qsizetype i = 1; i < s.fixes.size(); ++i)
            EXPECT_LT(metresBetween(s.fixes[i - 1], s.fixes[i]), 3.0 / c.rate + 0.5) << i;
        EXPECT_NEAR(s.fixes.first().latitude, 37.74, 0.05);
        // (NMEA: a first RMC before any GGA gives no height.)
        ASSERT_TRUE(s.fixes.last().altitude.has_value());
        EXPECT_GT(*s.fixes.last().altitude, 1000);
        EXPECT_TRUE(s.fixes.last().time.isValid());
        if (!c.nmea)
            continue;
        // A handheld's sentence set, every checksum right.
        for (const char* kind : {"$GPRMC,", "$GPGGA,", "$GPGSA,", "$GPGSV,", "$GPVTG,", "$PGRME,",
                                 "$PGRMZ,", "$PGRMM,"})
            EXPECT_FALSE(s.sentences.filter(QLatin1String(kind)).isEmpty()) << kind;
        EXPECT_EQ(s.sentences.size(), s.lines.size()) << "a line failed its checksum";
    }
}

TEST_F(PositionStream, TheFixComesAndGoesWithTheFixLossFault) {
    for (bool nmea : {false, true}) {
        SCOPED_TRACE(nmea ? "NMEA" : "PVT");
        SimConfig config;
        config.nmea = nmea;
        config.rateHz = 5;
        config.fault = Fault::FixLoss;
        config.fixGoodMs = 1000;
        config.fixLostMs = 1000;
        Stream s;
        run(config, 3500, s);
        EXPECT_GE(s.readingsWithoutFix, 3);
        EXPECT_GE(s.fixesAfterLoss, 1) << "the fix came back";
        EXPECT_NEAR(s.fixes.size(), s.readings - s.readingsWithoutFix, 1)
            << "readings without a fix give no position";
        if (nmea) {
            EXPECT_FALSE(
                s.sentences.filter(QRegularExpression(QStringLiteral("^\\$GPRMC,[0-9.]+,V,,,,,,,")))
                    .isEmpty());
            EXPECT_FALSE(
                s.sentences.filter(QRegularExpression(QStringLiteral("^\\$GPGGA,[0-9.]+,,,,,0,")))
                    .isEmpty());
        }
    }
}
