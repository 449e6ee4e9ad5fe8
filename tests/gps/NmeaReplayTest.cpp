// Recorded NMEA logs played back as a receiver: the pace, the bytes as they
// stand, the positions they give through the link, and the end of the log.
#include "core/Settings.h"
#include "gps/GarminLink.h"
#include "gps/PositionSource.h"
#include "gps/transport/DeviceAddress.h"
#include "gps/transport/NmeaReplayPacer.h"
#include "gps/transport/NmeaReplayTransport.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

using namespace trekora;
using namespace trekora::gps;

namespace {

constexpr double kMsPerCharacter = 10 * 1000.0 / 4800; // 8N1 at 4800 baud

// Returns every line trimmed of its line end and surrounding blanks, including lines that are not
// sentences. An unreadable file gives an empty list.
QList<QByteArray> fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    while (!file.atEnd())
        lines.append(file.readLine().trimmed());
    return lines;
}

// The positions the sentences give when handed to the position source
// one by one, without a link in between.
QList<PositionFix> directFixes(const QList<QByteArray>& lines) {
    // Feeds each line as Latin-1 text straight to onSentence and collects every position it emits.
    // The link tests compare their results against this list.
    NmeaPositionSource source;
    QList<PositionFix> fixes;
    QObject::connect(&source, &PositionSource::positionReceived,
                     [&](const PositionFix& f) { fixes.append(f); });
    for (const QByteArray& line : lines)
        source.onSentence(QString::fromLatin1(line));
    return fixes;
}

// TearDown closes the link before the environment's own teardown runs, so no port is left open
// between tests.
class NmeaReplay : public test::TestEnvironment {
protected:
    void TearDown() override {
        link.ClosePort();
        TestEnvironment::TearDown();
    }

    // Port 1 names the replay of `file`; problems are answered with `answer`.
    void usePort(const QString& device) {
        Settings::set(QStringLiteral("port"), QStringLiteral("device1"), device);
        link.setPort(1);
        link.setSettings(QStringLiteral("4800,N,8,1"));
        // Installs the problem handler here rather than in SetUp, so a test that calls usePort
        // once gets exactly one handler. A DeviceLost report takes the next queued answer, falling
        // back to Cancel when the queue is empty; other codes pass through unchanged.
        QObject::connect(&link, &GarminLink::LinkProblem,
                         [this](qint16& code, const QString& message, const QByteArray&) {
                             problems.append(message);
                             if (code == GarminLink::DeviceLost)
                                 code = answers.isEmpty() ? GarminLink::kAnswerCancel
                                                          : answers.takeFirst();
                         });
    }

    GarminLink link;
    QStringList problems;
    QList<qint16> answers;
};

} // namespace

// In the first case the second line repeats the stamp 120000 and waits 0. The 68-character GSV
// line waits its own line time, 68 × 2.083 ≈ 142 ms. The stamp 120001 then waits 1000 − 141.7 ≈
// 858 ms, because that time already passed. A pause of an hour is cut to 10000 ms. A
// 100000-character line, which would need about 208 s of line time, waits 1000 ms.
TEST(NmeaReplayPacer, StampsSetThePaceAndUnstampedLinesTheLineSpeed) {
    // The time a 4800-baud line needs for a line of text, in exact and in
    // whole milliseconds.
    auto exact = [](const QByteArray& line) { return line.size() * kMsPerCharacter; };
    // Divides the line time by the speed before rounding. At speed 4 a two-second gap becomes 500
    // ms, and an unstamped line also goes four times faster.
    auto ms = [&](const QByteArray& line, double speed = 1) {
        return std::llround(exact(line) / speed);
    };
    const QByteArray gsv = "$GPGSV,3,1,10,03,41,050,46,07,60,317,49,08,34,315,45,11,35,148,45*71";
    const QByteArray bad[] = {"$GPRMC,126000,A", "$GPRMC,12000,A", "$GPRMC,12000x,A",
                              "$GPRMC,120001.5x,A", "$GPXXX,120001,A"};
    struct Case {
        const char* name;
        double speed;
        QList<QByteArray> lines;
        QList<qint64> delays;
    };
    const Case cases[] = {
        {"a second between stamps, less the text between them",
         1,
         {"$GPRMC,120000,A,4807.038,N,01131.000,E,0,0,230394,,*00",
          "$GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", gsv, "$GPRMC,120001,A"},
         {0, 0, ms(gsv), std::llround(1000 - exact(gsv))}},
        {"any talker, fractions of a second",
         1,
         {"$GNGGA,132820.60,x", "$GPRMC,132820.70,A"},
         {0, 100}},
        {"over midnight", 1, {"$GPRMC,235959,A", "$GPRMC,000001,A"}, {0, 2000}},
        {"a stamp that goes back counts as no time",
         1,
         {"$GPRMC,120010,A", "$GPRMC,120005,A"},
         {0, 0}},
        {"a long pause is shortened", 1, {"$GPRMC,120000,A", "$GPRMC,130000,A"}, {0, 10000}},
        {"faster", 4, {"$GPRMC,120000,A", "$GPRMC,120002,A", "$GPGSV"}, {0, 500, ms("$GPGSV", 4)}},
        {"bad stamps are no stamps",
         1,
         {"$GPRMC,120000,A", bad[0], bad[1], bad[2], bad[3], bad[4]},
         {0, ms(bad[0]), ms(bad[1]), ms(bad[2]), ms(bad[3]), ms(bad[4])}},
        {"a hostile line waits a second at most", 1, {QByteArray(100000, 'x')}, {1000}},
        {"text before the first stamp",
         1,
         {"hello", "$GPRMC,120000,A", "$GPRMC,120001,A"},
         {ms("hello"), 0, 1000}},
    };
    for (const Case& c : cases) {
        NmeaReplayPacer pacer(c.speed);
        QList<qint64> delays;
        for (const QByteArray& line : c.lines)
            delays.append(std::llround(pacer.delayBefore(line)));
        EXPECT_EQ(delays, c.delays) << c.name;
    }
}

TEST(NmeaReplayPacer, ReadsTheTimeOfRmcAndGgaOnly) {
    // 123519 is 12 × 3600 + 35 × 60 + 19 = 45319 seconds. Fractions are kept, so 000000.25 gives
    // 0.25.
    EXPECT_EQ(NmeaReplayPacer::timeOfDay("$GPRMC,123519,A,..."), 12 * 3600 + 35 * 60 + 19);
    EXPECT_NEAR(NmeaReplayPacer::timeOfDay("$GNGGA,000000.25,").value_or(-1), 0.25, 1e-9);
    // These are rejected: a GLL time, an empty field, hour 24, second 60, a missing '$', no field
    // at all, an empty line and an overlong time field.
    for (const char* none :
         {"$GPGLL,4916.45,N,12311.12,W,225444,A", "$GPRMC,,V", "$GPRMC,240000,A", "$GPRMC,125960,A",
          "GPRMC,123519,A", "$GPRMC", "", "$GPRMC,1235191234567,A"})
        EXPECT_FALSE(NmeaReplayPacer::timeOfDay(none).has_value()) << none;
}

// Covers the four kinds of address: serial, gpsd, replay and drive. A refused address still
// reports its kind but carries a non-empty error. For gpsd, an empty host means localhost and a
// missing port means 2947.
TEST(DeviceAddress, NamesGpsdReplayAndDriveSourcesAndRefusesBadOnes) {
    struct Case {
        const char* device;
        DeviceAddress::Kind kind;
        const char* host;
        int port;
        bool usable;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", DeviceAddress::Kind::SerialDevice, "", 0, true},
        {"gpsd://", DeviceAddress::Kind::Gpsd, "localhost", 2947, true},
        {"gpsd://gps.example:3000", DeviceAddress::Kind::Gpsd, "gps.example", 3000, true},
        {"GPSD://[::1]:2948", DeviceAddress::Kind::Gpsd, "::1", 2948, true},
        {"gpsd://:2949", DeviceAddress::Kind::Gpsd, "localhost", 2949, true},
        {"gpsd://host:99999", DeviceAddress::Kind::Gpsd, "localhost", 2947, false},
        {"gpsd://host/path", DeviceAddress::Kind::Gpsd, "localhost", 2947, false},
        {"replay:///tmp/a%20b.log?speed=2.5", DeviceAddress::Kind::Replay, "", 0, true},
        {"replay:///tmp/a.log?speed=0", DeviceAddress::Kind::Replay, "", 0, false},
        {"replay:///tmp/a.log?speed=fast", DeviceAddress::Kind::Replay, "", 0, false},
        {"replay:", DeviceAddress::Kind::Replay, "", 0, false},
        {"drive:/media/GARMIN", DeviceAddress::Kind::Drive, "", 0, true},
        {"Drive:///media/GARMIN", DeviceAddress::Kind::Drive, "", 0, true},
        {"drive:", DeviceAddress::Kind::Drive, "", 0, false},
    };
    for (const Case& c : cases) {
        const DeviceAddress a = DeviceAddress::parse(QString::fromLatin1(c.device));
        EXPECT_EQ(a.kind, c.kind) << c.device;
        EXPECT_EQ(a.error.isEmpty(), c.usable) << c.device << a.error.toStdString();
        // Host and port are checked only for usable gpsd addresses. Those must also survive a
        // text() → parse() round trip unchanged.
        if (c.kind == DeviceAddress::Kind::Gpsd && c.usable) {
            EXPECT_EQ(a.host, QLatin1String(c.host)) << c.device;
            EXPECT_EQ(a.port, c.port) << c.device;
            EXPECT_EQ(DeviceAddress::parse(a.text()).text(), a.text()) << c.device;
        }
    }
    const DeviceAddress r =
        DeviceAddress::parse(QStringLiteral("replay:///tmp/a%20b.log?speed=2.5"));
    // The %20 in the replay path is decoded to a blank. The path and the fractional speed must
    // survive re-encoding through text().
    EXPECT_EQ(r.path, QStringLiteral("/tmp/a b.log"));
    EXPECT_EQ(r.speed, 2.5);
    EXPECT_EQ(DeviceAddress::parse(r.text()).path, r.path);
    EXPECT_EQ(DeviceAddress::parse(r.text()).speed, r.speed);
    const DeviceAddress d = DeviceAddress::parse(QStringLiteral("drive:///media/GARMIN"));
    EXPECT_EQ(d.path, QStringLiteral("/media/GARMIN"));
    EXPECT_EQ(DeviceAddress::parse(d.text()).path, d.path);
}

// The replay must pass the file's bytes through unchanged, with no line splitting or filtering. It
// reports the end through lost, and the next open() plays the whole file again from the start.
TEST_F(NmeaReplay, BytesGoOutAsTheyStandAndTheEndIsReported) {
    // Good sentences, binary noise, a line far longer than any sentence and
    // a last line without its line end.
    QByteArray log = "$GPRMC,120000,A,4807.038,N,01131.000,E,0,0,230394,,\r\n";
    // The random bytes may contain '\n' or '$', so line boundaries in this stretch differ from run
    // to run. The comparison is on raw bytes, so that does not matter.
    for (int i = 0; i < 300; ++i)
        log += char(QRandomGenerator::global()->bounded(256));
    // The final "$GPRMC,12" has no line end, so the replay must deliver a trailing partial line.
    log += '\n' + QByteArray(40000, 'z') + "\r\n$GPGGA,120001,4807.038,N\r\n$GPRMC,12";
    const QString path = scratchPath(QStringLiteral("noise.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(log);
    file.close();

    // Speed 1000 keeps the paced playback short. 4800 is the line rate used for unstamped text.
    NmeaReplayTransport replay(DeviceAddress::replay(path, 1000), 4800);
    QByteArray got;
    QStringList ends;
    QObject::connect(&replay, &ByteTransport::received, [&](const QByteArray& b) { got += b; });
    QObject::connect(&replay, &ByteTransport::lost, [&](const QString& why) { ends.append(why); });
    for (int round = 1; round <= 2; ++round) {
        got.clear();
        ASSERT_TRUE(replay.open());
        // Each round must end with exactly one more lost report. A second report in round one
        // would break the count in round two.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == round; }, 20000));
        EXPECT_EQ(got, log) << "round " << round;
        EXPECT_FALSE(replay.isOpen());
    }
    EXPECT_EQ(ends.first(), QStringLiteral("the NMEA log %1 has ended").arg(path));
}

// Plays each log through a link at speed 200 and expects exactly the fixes the direct path gives,
// in the same order. The only problem reported must be the end of the log.
TEST_F(NmeaReplay, RecordedLogsGiveTheSamePositionsAsTheirSentences) {
    for (const char* name :
         {"foretrex-201.log", "GPSmap-76S.log", "garmin-geko201.log", "nmea-fuzzy-cases.log"}) {
        SCOPED_TRACE(name);
        const QString path = test::testData(QStringLiteral("nmea/") + QLatin1String(name));
        const QList<PositionFix> expected = directFixes(fileLines(path));
        ASSERT_FALSE(expected.isEmpty());

        GarminLink replayLink;
        Settings::set(QStringLiteral("port"), QStringLiteral("device1"),
                      DeviceAddress::replay(path, 200).text());
        replayLink.setPort(1);
        NmeaPositionSource source;
        source.attach(replayLink);
        QList<PositionFix> fixes;
        QObject::connect(&source, &PositionSource::positionReceived,
                         [&](const PositionFix& f) { fixes.append(f); });
        QStringList problems;
        QObject::connect(&replayLink, &GarminLink::LinkProblem,
                         [&](qint16& code, const QString& message, const QByteArray&) {
                             problems.append(message);
                             code = GarminLink::kAnswerCancel;
                         });
        // Nothing on the other side answers packets: the product request
        // is not sent, so no unanswered packet is reported.
        GarminLink::Timing timing;
        timing.ackTimeoutMs = 50;
        timing.retries = 1;
        replayLink.setTiming(timing);
        ASSERT_TRUE(replayLink.OpenPort());
        replayLink.RequestProductData();
        // The end-of-log report is answered with Cancel by the handler above. That closes the port
        // and ends the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.isEmpty(); }, 30000));
        EXPECT_EQ(fixes, expected);
        ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
        EXPECT_TRUE(problems.first().contains(QStringLiteral("has ended")))
            << problems.first().toStdString();
        EXPECT_FALSE(replayLink.isOpen()) << "cancelled: the port is closed";
    }
}

TEST_F(NmeaReplay, PlaysAtTheLogsOwnPaceOrFaster) {
    // A 10 Hz receiver's log of 500 seconds: at speed 1000 each stamp is a
    // tenth of a millisecond on, which must add up rather than round away.
    const QString fast = scratchPath(QStringLiteral("ten-hertz.log"));
    QFile file(fast);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Line i carries the stamp 12:mm:ss.t, with minutes i / 600, seconds i / 10 % 60 and tenths i
    // % 10. The last line, i = 4999, reads "$GPRMC,120819.9,A".
    for (int i = 0; i < 5000; ++i)
        file.write(QStringLiteral("$GPRMC,12%1%2.%3,A\r\n")
                       .arg(i / 600, 2, 10, QLatin1Char('0'))
                       .arg(i / 10 % 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 10)
                       .toLatin1());
    file.close();
    struct Case {
        QString path;
        double speed;
    };
    const Case cases[] = {
        {test::testData(QStringLiteral("nmea/foretrex-201.log")), 10}, // 20 s of stamps
        {fast, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        GarminLink replayLink;
        Settings::set(QStringLiteral("port"), QStringLiteral("device1"),
                      DeviceAddress::replay(c.path, c.speed).text());
        replayLink.setPort(1);
        QElapsedTimer clock;
        // Records the arrival time of the first and last RMC lines only, measured from just before
        // OpenPort.
        qint64 firstMs = -1, lastMs = -1;
        bool ended = false;
        QObject::connect(&replayLink, &GarminLink::LineReceived, [&](const QString& s) {
            if (!s.startsWith(QLatin1String("$GPRMC")))
                return;
            lastMs = clock.elapsed();
            if (firstMs < 0)
                firstMs = lastMs;
        });
        QObject::connect(&replayLink, &GarminLink::LinkProblem,
                         [&](qint16& code, const QString&, const QByteArray&) {
                             ended = true;
                             code = GarminLink::kAnswerCancel;
                         });
        clock.start();
        ASSERT_TRUE(replayLink.OpenPort());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
        double first = -1, last = 0;
        for (const QByteArray& line : fileLines(c.path)) {
            // Takes the span of the RMC stamps straight from the file. The generated log spans
            // 499.9 s.
            if (const auto t = NmeaReplayPacer::timeOfDay(line); t && line.startsWith("$GPRMC")) {
                last = *t;
                if (first < 0)
                    first = *t;
            }
        }
        ASSERT_GT(last - first, 10);
        // Timers are never early: the replay cannot have run faster than asked.
        EXPECT_GE(lastMs - firstMs, (last - first) * 1000 / c.speed * 0.9);
    }
}

// Retry makes OpenPort try again, which fails with the same message; Cancel then gives up and
// OpenPort returns false.
TEST_F(NmeaReplay, AMissingLogIsNamedInTheProblemReport) {
    const QString path = scratchPath(QStringLiteral("absent.log"));
    usePort(DeviceAddress::replay(path).text());
    answers = {GarminLink::kAnswerRetry, GarminLink::kAnswerCancel};
    EXPECT_FALSE(link.OpenPort());
    ASSERT_EQ(problems.size(), 2) << "asked again after Retry";
    EXPECT_TRUE(problems[0].startsWith(
        QStringLiteral("Cannot connect to the GPS: the NMEA log %1 cannot be read").arg(path)))
        << problems[0].toStdString();
    EXPECT_EQ(problems[1], problems[0]);
}
