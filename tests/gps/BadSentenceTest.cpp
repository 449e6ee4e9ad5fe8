// Sentences with a wrong checksum reach only the link's bad-sentence event.
#include "core/Settings.h"
#include "gps/GarminLink.h"
#include "sim/Pty.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace trekora;

using BadSentence = test::TestEnvironment;

// Four lines go out in one write: a GSA whose checksum the test counts as good, the same GSA
// ending in *00, a sentence with no checksum, and a GGA ending in a one-digit checksum; the first
// and third must come out on the good events, the other two only on the bad one.
TEST_F(BadSentence, OnlyTheBadSentenceEventCarriesIt) {
    sim::Pty unit;
    ASSERT_TRUE(unit.open(4800, nullptr));
    // The link finds its device through the port setting, so device1 is pointed at the
    // pseudo-terminal's slave path before setPort(1).
    Settings::set("port", "device1", unit.slavePath());
    GarminLink link;
    link.setPort(1);
    link.setSettings(QStringLiteral("4800,N,8,1"));
    ASSERT_TRUE(link.OpenPort());
    QStringList good, typed, bad;
    QObject::connect(&link, &GarminLink::SentenceReceived,
                     [&](const QString& s, const QString&) { good << s; });
    QObject::connect(&link, &GarminLink::sentenceReceived, [&](const QString& s) { typed << s; });
    QObject::connect(&link, &GarminLink::badSentenceReceived, [&](const QString& s) { bad << s; });

    unit.write("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n"
               "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*00\r\n"
               "$PGRMZ,246,f,3\r\n"
               "$GPGGA,1*4\r\n");
    // Waits until all four lines are accounted for on one side or the other; on timeout the
    // message shows both lists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return good.size() + bad.size() == 4; }, 10000))
        << good.join('|').toStdString() << " / " << bad.join('|').toStdString();
    EXPECT_EQ(good,
              (QStringList{"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39", "$PGRMZ,246,f,3"}));
    // The lower-case typed event must see exactly the same sentences as SentenceReceived.
    EXPECT_EQ(typed, good);
    EXPECT_EQ(bad, (QStringList{"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*00", "$GPGGA,1*4"}));
    link.ClosePort();
}
