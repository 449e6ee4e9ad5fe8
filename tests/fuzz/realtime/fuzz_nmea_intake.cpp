// The NMEA intake fed arbitrary lines while tracking runs: sentences fill the
// store, RMC sentences make rows; nothing may crash, hang or grow without bound.
#include "core/Settings.h"
#include "realtime/LogPrompts.h"
#include "realtime/RealTimeTracking.h"
#include "table/GpsTable.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

using namespace trekora;
using namespace trekora::realtime;

namespace {

// Stands in for both the tracking host and the prompt side with no window: most queries give a
// fixed answer, while the real-time flag and the metres choice are plain fields that tracking and
// the entry point read and write.
class Host : public TrackingHost, public LogPrompts {
public:
    bool linkBusy() const override { return false; }
    void setLinkBusy(bool) override {}
    void waitForLinkFree() override {}
    // NMEA mode is reported on every call, matching the sentences the input is made of.
    bool nmeaMode() const override { return true; }
    void startPositionStream() override {}
    void stopPositionStream() override {}
    std::optional<DateTimeRecord> requestDateTime() override { return std::nullopt; }
    bool realTimeFlag() const override { return flag; }
    void setRealTimeFlag(bool on) override { flag = on; }
    void setControls(ControlState) override {}
    void setMessage(const QString&) override {}
    bool stopCommandEnabled() const override { return true; }
    bool metersTicked() const override { return meters; }
    void leaveTopBand() override {}
    void showPosition(const QString&, const QString&) override {}
    void showAltitude(const QString&) override {}
    void showEpe(const QString&) override {}
    void showNmeaMode() override {}
    void showDate(const QString&) override {}
    void showTime(const QString&) override {}
    void showProjectionFailure(const QString&) override {}
    QString temporaryShapefile() const override { return {}; }
    void openWindow() override {}
    void closeWindow() override {}
    void showProjected(const QString&, const QString&) override {}
    void enableGisDisplay(bool, bool) override {}
    // Projection cannot fail here and is a plain scaling, e.g. longitude -105.5 gives x -105500,
    // so whatever goes wrong comes from the intake and not from a projection.
    ProjectedPosition project(double longitude, double latitude) override {
        ProjectedPosition p;
        p.ok = true;
        p.x = longitude * 1000;
        p.y = latitude * 1000;
        return p;
    }
    // Each prompt is answered with the default it offers.
    QString inputText(const QString&, const QString&, const QString& d) override { return d; }
    void errorBox(const QString&) override {}

    bool flag = false;
    bool meters = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // These objects are built on the first input and shared by all later ones; the settings file
    // sits in a temporary directory so the run does not write to the real settings.
    static QTemporaryDir settingsDir;
    static const bool settingsReady = [] {
        Settings::useFile(settingsDir.filePath(QStringLiteral("fuzz.ini")));
        return true;
    }();
    // Declared in this order because tracking is built on the table and the host, so both must
    // already exist when it is constructed.
    static HeadlessTableHost tableHost;
    static GpsTable table(tableHost);
    static Host host;
    static RealTimeTracking tracking(table, host, host);
    (void)settingsReady;
    // The input's length parity picks metres or the other unit, so both paths are fuzzed without
    // spending a byte of the input.
    host.meters = size % 2 == 0;
    // Each input tracks from an empty table, so a finding replays alone.
    tracking.mnuStartRealTime_Click();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // Each newline-separated piece goes in as one sentence; a trailing newline yields an empty
    // last piece, which is fed like any other line.
    for (const QByteArray& line : input.split('\n'))
        tracking.onSentence(QString::fromLatin1(line));
    // Every row holds the real-time fields and no more.
    if (table.grid().cols() != RealTimeTracking::rowFields().size() + 1)
        __builtin_trap();
    return 0;
}
