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

// The log's sentences, without comments and line ends.
QStringList sentencesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList sentences;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine().trimmed());
        if (line.startsWith(QLatin1Char('$')))
            sentences.append(line);
    }
    return sentences;
}

// The positions the sentences give when handed to the position source
// directly, without a link in between.
QList<PositionFix> directFixes(const QStringList& sentences) {
    NmeaPositionSource source;
    QList<PositionFix> fixes;
    QObject::connect(&source, &PositionSource::positionReceived,
                     [&](const PositionFix& f) { fixes.append(f); });
    for (const QString& s : sentences)
        source.onSentence(s);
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
    const QStringList sentences = sentencesOf(log);
    ASSERT_GE(directFixes(sentences).size(), 5);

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
    // Until the log's last sentences have come.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !lines.isEmpty() && lines.size() <= sentences.size() &&
                   sentences.mid(sentences.size() - lines.size()) == lines;
        },
        60000))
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
    // point to its end, each sentence as it stands, and it gives the
    // positions the same sentences give on the direct path.
    ASSERT_GE(lines.size(), sentences.size() / 2) << lines.join('\n').toStdString();
    qsizetype start = 0;
    while (start < sentences.size() && sentences.mid(start) != lines)
        ++start;
    ASSERT_LT(start, sentences.size()) << lines.join('\n').toStdString();
    const QList<PositionFix> expected = directFixes(sentences.mid(start));
    ASSERT_GE(expected.size(), 3);
    EXPECT_EQ(fixes, expected);
}
