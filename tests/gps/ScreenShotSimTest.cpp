// Screen pictures from the simulated receiver through the link component, at
// every colour depth, as the unit drew them.
#include "core/Settings.h"
#include "gps/GarminLink.h"
#include "gps/ScreenPicture.h"
#include "sim/SimulatedReceiver.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace trekora;
using namespace trekora::sim;

namespace {

// Each test starts a simulated receiver on port 1 and opens the link to it at 115200 baud. fetch
// then asks for a screen shot and waits for the finished picture. TearDown closes the link before
// resetting the unit.
class ScreenShotSim : public test::TestEnvironment {
protected:
    void TearDown() override {
        link.ClosePort();
        unit.reset();
        TestEnvironment::TearDown();
    }

    void start(SimConfig config) {
        config.ackTimeoutMs = 250;
        unit = std::make_unique<SimulatedReceiver>(config);
        ASSERT_TRUE(unit->start());
        unit->assignToPort(1);
        GarminLink::Timing timing;
        timing.ackTimeoutMs = 250;
        link.setTiming(timing);
        link.setPort(1);
        link.setSettings(QStringLiteral("115200,N,8,1"));
        ASSERT_TRUE(link.OpenPort());
        // Progress signals below 100 percent carry partial pictures. Only the last one is kept, so
        // a non-null picture means the transfer finished.
        QObject::connect(&link, &GarminLink::ImageProgress,
                         [this](qint16 percent, const QImage& i) {
                             if (percent >= 100)
                                 picture = i;
                         });
    }

    QImage fetch() {
        // Clearing first lets the wait below tell this request's picture from an earlier one.
        // After 20 seconds without one, an empty image comes back, and the callers' null check
        // catches it.
        picture = QImage();
        link.RequestScreenShot();
        if (!QTest::qWaitFor([this] { return !picture.isNull(); }, 20000))
            return {};
        return picture;
    }

    GarminLink link;
    std::unique_ptr<SimulatedReceiver> unit;
    QImage picture;
};

} // namespace

TEST_F(ScreenShotSim, EveryDepthArrivesAsDrawn) {
    // Odd widths leave padding at the end of each row at the small depths.
    for (int bits : {1, 2, 4, 8, 16}) {
        SCOPED_TRACE(bits);
        SimConfig config;
        // 37 pixels is not a whole number of bytes at 1, 2 or 4 bits: at 1 bit a row fills 4 bytes
        // and 5 bits of a fifth, so the decoder must skip the rest.
        config.screen = ScreenFormat{37, 45, bits, false};
        start(config);
        const QImage got = fetch();
        ASSERT_FALSE(got.isNull());
        EXPECT_EQ(got, unit->screenPicture());
        // The port is closed here so the next depth's start can reopen it with a new unit.
        link.ClosePort();
    }
}

TEST_F(ScreenShotSim, ATurnedUnitSendsItsPageUpsideDown) {
    SimConfig config;
    config.productId = 129;
    start(config);
    const QImage got = fetch();
    // Product 129 is a turned screen, so its picture arrives rotated half a turn. Turning it back
    // must give exactly what the unit drew.
    EXPECT_EQ(screen::rotated(got, screen::Rotation::Half), unit->screenPicture());
}
