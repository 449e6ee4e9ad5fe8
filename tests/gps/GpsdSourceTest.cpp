// Receivers served by gpsd: gpsfake plays a recorded log through a real
// gpsd, and the link, pointed at it, must see what the log's sentences say.
#include "core/Settings.h"
#include "gps/GarminLink.h"
#include "gps/PositionSource.h"
#include "gps/transport/DeviceAddress.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace trekora;
using namespace trekora::gps;

namespace {

// A loopback port nobody listens on (just now).
quint16 freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

QList<PositionFix> directFixes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    NmeaPositionSource source;
    QList<PositionFix> fixes;
    QObject::connect(&source, &PositionSource::positionReceived,
                     [&](const PositionFix& f) { fixes.append(f); });
    while (!file.atEnd())
        source.onSentence(QString::fromLatin1(file.readLine().trimmed()));
    return fixes;
}

class GpsdSource : public test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        QObject::connect(&link, &GarminLink::LinkProblem,
                         [this](qint16& code, const QString& message, const QByteArray&) {
                             problems.append(message);
                             if (code == GarminLink::DeviceLost)
                                 code = answers.isEmpty() ? GarminLink::kAnswerCancel
                                                          : answers.takeFirst();
                         });
    }
    void TearDown() override {
        link.ClosePort();
        // gpsfake stops its daemon on SIGTERM but lingers itself.
        if (fake.state() != QProcess::NotRunning) {
            fake.terminate();
            if (!fake.waitForFinished(3000)) {
                fake.kill();
                fake.waitForFinished(3000);
            }
        }
        TestEnvironment::TearDown();
    }

    void usePort(const QString& device) {
        Settings::set(QStringLiteral("port"), QStringLiteral("device1"), device);
        link.setPort(1);
        link.setSettings(QStringLiteral("4800,N,8,1"));
    }

    GarminLink link;
    QProcess fake;
    QStringList problems;
    QList<qint16> answers;
};

} // namespace

TEST_F(GpsdSource, ADaemonThatIsNotThereIsNamedInTheProblemReport) {
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    usePort(DeviceAddress::gpsd(QStringLiteral("127.0.0.1:%1").arg(port)).text());
    answers = {GarminLink::kAnswerRetry};
    EXPECT_FALSE(link.OpenPort());
    ASSERT_EQ(problems.size(), 2) << "Retry tries again, Cancel gives up";
    EXPECT_EQ(problems[0],
              QStringLiteral("Cannot connect to the GPS: No gpsd answers at 127.0.0.1:%1 "
                             "(Connection refused).")
                  .arg(port));
    EXPECT_FALSE(link.isOpen());
}

TEST_F(GpsdSource, GpsfakePlaysALogAndTheLinkSeesItsPositions) {
    TREKORA_REQUIRE_TOOL(gpsfake, "gpsfake");
    TREKORA_REQUIRE_TOOL(gpsd, "gpsd");
    const QString log = test::testData(QStringLiteral("nmea/foretrex-201.log"));
    const QList<PositionFix> expected = directFixes(log);
    ASSERT_GE(expected.size(), 5);

    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    // Once through the log, a sentence every 20 ms.
    fake.setProcessChannelMode(QProcess::MergedChannels);
    fake.start(gpsfake, {QStringLiteral("-1"), QStringLiteral("-q"), QStringLiteral("-c"),
                         QStringLiteral("0.02"), QStringLiteral("-P"), QString::number(port), log});
    ASSERT_TRUE(fake.waitForStarted());
    usePort(DeviceAddress::gpsd(QStringLiteral("127.0.0.1:%1").arg(port)).text());

    NmeaPositionSource source;
    source.attach(link);
    QList<PositionFix> fixes;
    QObject::connect(&source, &PositionSource::positionReceived,
                     [&](const PositionFix& f) { fixes.append(f); });
    QStringList lines;
    QObject::connect(&link, &GarminLink::LineReceived,
                     [&](const QString& line) { lines.append(line); });
    // gpsfake takes a moment to bring its daemon up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.OpenPort(); }, 30000))
        << fake.readAll().toStdString();
    problems.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixes.contains(expected.last()); }, 60000))
        << lines.join('\n').toStdString();
    // gpsfake takes its daemon along when it is stopped.
    fake.terminate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.isEmpty(); }, 30000))
        << "the daemon never went away";
    EXPECT_EQ(problems.first(),
              QStringLiteral("The connection to the GPS was lost (gpsd at 127.0.0.1:%1 closed the "
                             "connection).")
                  .arg(port));
    EXPECT_FALSE(link.isOpen());

    // gpsd starts reading when the link asks for sentences, so the first
    // of the log may pass before it: what arrives is the log from some
    // point to its end, every position as the sentences give it.
    // A fix gets its date from an RMC sentence; one taken before the first
    // RMC arrived has none and is left out of the comparison.
    while (!fixes.isEmpty() && !fixes.first().time.isValid())
        fixes.removeFirst();
    ASSERT_GE(fixes.size(), expected.size() / 2) << lines.join('\n').toStdString();
    const auto start = expected.indexOf(fixes.first());
    ASSERT_GE(start, 0);
    EXPECT_EQ(fixes, expected.mid(start));
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QLatin1Char('$'))) << line.toStdString();
}
