// The receiver options of the command line, taken out before the rest.
#include "app/DeviceOptions.h"
#include "core/Settings.h"
#include "sim/DemoSets.h"
#include "sim/SimulatedReceiver.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace trekora;

TEST(DeviceOptions, GpsdAndReplayNameTheDeviceAndReplaceTheSimulator) {
    // The replay device carries an absolute path: a bare "field.log" is resolved against the
    // current directory, so the expected URL is built the same way rather than written out.
    const QString log = QDir::current().absoluteFilePath(QStringLiteral("field.log"));
    struct Case {
        QStringList arguments;
        QString device;
        bool simulate;
        QString error; // the start of the message
        QStringList remaining;
    };
    // The error cases pin only a prefix, so the device in the last case, "/dev/ttyS0", is never
    // compared: the loop continues before reaching the field checks.
    const Case cases[] = {
        {{"--gpsd"}, "gpsd://localhost:2947", false, {}, {}},
        {{"--simulate", "--gpsd=gps.local:3000", "minimize"},
         "gpsd://gps.local:3000",
         false,
         {},
         {"minimize"}},
        {{"--replay", "field.log"}, "replay://" + log, false, {}, {}},
        {{"--simulate", "--replay=field.log", "--replay-speed", "4"},
         "replay://" + log + "?speed=4",
         false,
         {},
         {}},
        {{"--simulate"}, {}, true, {}, {}},
        {{"--gpsd=host:0"}, {}, false, "--gpsd: ", {}},
        {{"--replay", "f.log", "--replay-speed", "0"}, {}, false, "--replay: the replay speed", {}},
        {{"--replay-speed", "2"}, {}, false, "--replay-speed goes with --replay", {}},
        {{"--replay"}, {}, false, "--replay needs a value", {}},
        {{"--gpsd", "--replay", "f.log"}, {}, false, "--device, --gpsd and --replay", {}},
        {{"--device", "/dev/ttyS0", "--gpsd"}, "/dev/ttyS0", false, "--device, --gpsd", {}},
    };
    for (const Case& c : cases) {
        const DeviceOptions o = DeviceOptions::take(c.arguments);
        // The joined arguments label each failure, so a broken expectation can be traced back to
        // its row in the table.
        const std::string what = c.arguments.join(' ').toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(o.error.startsWith(c.error)) << what << ": " << o.error.toStdString();
            continue;
        }
        EXPECT_TRUE(o.error.isEmpty()) << what << ": " << o.error.toStdString();
        EXPECT_EQ(o.device, c.device) << what;
        EXPECT_EQ(o.simulate, c.simulate) << what;
        EXPECT_EQ(o.remaining, c.remaining) << what;
    }
}

// A device named for one run is the port for that run, not the unit that
// mounts as a drive the port menu keeps; that unit is kept for later runs.
class DeviceSessionTest : public test::TestEnvironment {};

// The kept drive and its label are written before the session exists, so the test can see apply
// set them aside and the session's end bring them back.
TEST_F(DeviceSessionTest, ANamedDeviceSetsTheKeptDriveAsideForTheRun) {
    Settings::set("port", "drive", "/media/u/GARMIN");
    Settings::set("port", "driveLabel", "GARMIN");
    {
        // The block bounds the session's lifetime, so the checks after it see what its destruction
        // restores: drive and driveLabel as before, and no device1.
        DeviceSession session;
        // Inside the run the named device is written as port 1's device, and the kept drive entry
        // is removed, not just ignored.
        ASSERT_TRUE(session.apply(DeviceOptions::take({"--device", "/dev/ttyUSB7"}), nullptr));
        EXPECT_FALSE(Settings::contains("port", "drive"));
        EXPECT_EQ(Settings::get("port", "device1"), "/dev/ttyUSB7");
    }
    EXPECT_EQ(Settings::get("port", "drive"), "/media/u/GARMIN");
    EXPECT_EQ(Settings::get("port", "driveLabel"), "GARMIN");
    EXPECT_FALSE(Settings::contains("port", "device1"));
}

// The --demo option is accepted only alongside a bare --simulate, in either order. The set name
// matches regardless of case ("Itasca" is accepted), and an unknown name or a missing value is an
// error. A --simulate that carries a file ("--simulate=walk.gpx") counts as not going with --demo.
TEST(DeviceOptions, DemoChoosesTheSimulatedReceiversDataSet) {
    struct Case {
        QStringList arguments;
        std::optional<sim::DemoSet> demo;
        QString error; // the start of the message
    };
    const Case cases[] = {
        {{"--simulate"}, std::nullopt, {}},
        {{"--simulate", "--demo", "yosemite"}, sim::DemoSet::Yosemite, {}},
        {{"--demo=Itasca", "--simulate"}, sim::DemoSet::Itasca, {}},
        {{"--simulate", "--demo", "everest"}, std::nullopt, "--demo takes itasca or yosemite"},
        {{"--demo", "yosemite"}, std::nullopt, "--demo goes with --simulate"},
        {{"--simulate=walk.gpx", "--demo", "yosemite"}, std::nullopt, "--demo goes with"},
        {{"--simulate", "--demo"}, std::nullopt, "--demo needs a value"},
    };
    for (const Case& c : cases) {
        const DeviceOptions o = DeviceOptions::take(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        // Every case checks the error prefix; only the cases without an error go on to compare the
        // chosen set and require that no argument is left over.
        EXPECT_TRUE(o.error.startsWith(c.error)) << what << ": " << o.error.toStdString();
        if (c.error.isEmpty()) {
            EXPECT_EQ(o.demo, c.demo) << what;
            EXPECT_TRUE(o.remaining.isEmpty()) << what;
        }
    }
}
