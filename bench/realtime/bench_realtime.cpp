// Prints the real-time figures: one position from arrival to table row,
// projection and shapefile appends (point and line layers), as median and
// 99th percentile; the resident memory over 6,000 positions; and 32,767
// positions followed by 10,000 more with the table full, all in the point
// layer.
#include "core/Settings.h"
#include "gps/GarminRecords.h"
#include "proj/ProjectionBridge.h"
#include "realtime/LogPrompts.h"
#include "realtime/RealTimeTracking.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"

#include "support/ProcessFigures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace trekora;
using namespace trekora::realtime;

namespace {

// The projection each live position is converted to in BenchHost::project, as a PROJ definition
// string handed to Project_Points.
const QString kUtm15 = QStringLiteral("+proj=utm +zone=15 +datum=NAD83 +units=m +no_defs");

// The program's host without windows: labels go nowhere, projection is real.
class BenchHost : public TrackingHost, public LogPrompts {
public:
    // The link is always reported free and nothing ever waits on it, so tracking never blocks on a
    // receiver that is not there.
    bool linkBusy() const override { return false; }
    void setLinkBusy(bool) override {}
    void waitForLinkFree() override {}
    bool nmeaMode() const override { return false; }
    void startPositionStream() override {}
    void stopPositionStream() override {}
    // A fixed date and time record, so every run sees the same receiver clock without a device.
    std::optional<DateTimeRecord> requestDateTime() override {
        return DateTimeRecord{7, 4, 2005, 9, 5, 3};
    }
    // Real-time on/off lives in `flag`; stopCommandEnabled follows it, so Stop counts as enabled
    // exactly while tracking is running.
    bool realTimeFlag() const override { return flag; }
    void setRealTimeFlag(bool on) override { flag = on; }
    void setControls(ControlState) override {}
    void setMessage(const QString&) override {}
    bool stopCommandEnabled() const override { return flag; }
    bool metersTicked() const override { return true; }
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
    // One position through Project_Points with the cache flag on, so after the first call the
    // transformation is reused. QStringList::value(0) yields an empty string on an empty list,
    // which marks the result as failed. The numbers are parsed from the same texts the table
    // shows.
    ProjectedPosition project(double longitude, double latitude) override {
        ProjectedPosition p;
        const ProjectedPoints r = Project_Points({longitude}, {latitude}, kUtm15, true);
        p.ok = r.status.ok() && !r.x.value(0).isEmpty();
        p.xText = r.x.value(0);
        p.yText = r.y.value(0);
        p.x = p.xText.toDouble();
        p.y = p.yText.toDouble();
        return p;
    }
    // Every prompt is answered with its default, so nothing waits for a user.
    QString inputText(const QString&, const QString&, const QString& d) override { return d; }
    // Errors go to stderr instead of a dialog, so a run never stops on one.
    void errorBox(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }

    bool flag = false;
};

// Latitude climbs 0.00001 degrees per index and wraps every 20,000; longitude steps 0.001 degrees
// east per block of 20,000. For i = 20001 this gives latitude 45.00001 and longitude -92.999.
PvtRecord position(int i) {
    PvtRecord p;
    p.latitude = 45 + (i % 20000) * 0.00001;
    p.longitude = -93 + (i / 20000) * 0.001;
    p.alt = 250;
    p.epe = 6;
    p.fix = 3;
    return p;
}

// Takes its vector by value and sorts that copy, then picks index floor(p·n) capped at n−1. With
// 6,000 samples, p = 0.5 picks index 3,000 and p = 0.99 picks index 5,940.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::useFile(dir.filePath(QStringLiteral("bench.ini")));
    FieldSettings::SetFieldSettings({});
    HeadlessTableHost tableHost;
    GpsTable table(tableHost);
    BenchHost host;
    // The one BenchHost serves both as the tracking host and as the log's prompts.
    RealTimeTracking tracking(table, host, host);
    RealTimeLog& log = tracking.log();

    // Latency: 6,000 positions (ten minutes at 10 Hz) into a point and a line layer.
    tracking.mnuStartRealTime_Click();
    // The point and line layers are each loaded, then given Start, in turn, so the timed loop
    // measures appends to both.
    log.loadFile(DataType::Point, dir.filePath(QStringLiteral("p.shp")), true);
    log.setCommandControls(LogCommand::Start, false);
    log.loadFile(DataType::Line, dir.filePath(QStringLiteral("l.shp")), true);
    log.setCommandControls(LogCommand::Start, false);
    tracking.onPvt(position(0)); // PROJ sets up its transformation once
    // Memory is read after the warm-up position, so PROJ's set-up is not counted in the
    // difference.
    const long rssBefore = bench::residentKb();
    std::vector<double> micros;
    // Each onPvt is timed on its own with the steady clock; its duration in microseconds gives
    // 6,000 samples for the median and the 99th percentile.
    for (int i = 1; i <= 6000; ++i) {
        const auto start = std::chrono::steady_clock::now();
        tracking.onPvt(position(i));
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    const long rssAfter = bench::residentKb();
    std::printf("position to row, projection, point and line append: median %.0f us, p99 %.0f us "
                "(%zu positions)\n",
                percentile(micros, 0.5), percentile(micros, 0.99), micros.size());
    // The difference is signed and may be negative when memory was released.
    std::printf("resident memory over 6,000 positions: %+ld kB\n", rssAfter - rssBefore);
    // The log is stopped before real-time ends.
    log.setCommandControls(LogCommand::Stop, true);
    tracking.mnuStopRealTime_Click();

    // A full table: 32,767 rows, then 10,000 more positions.
    tracking.mnuStartRealTime_Click();
    // This run opens only a point layer, in a new file.
    log.loadFile(DataType::Point, dir.filePath(QStringLiteral("full.shp")), true);
    log.setCommandControls(LogCommand::Start, false);
    const auto start = std::chrono::steady_clock::now();
    // 32,767 positions to fill the table, plus 10,000 more.
    for (int i = 0; i < 42767; ++i)
        tracking.onPvt(position(i));
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("42,767 positions (32,767 in the table, 10,000 beyond): %.2f s; table %d rows, "
                "point layer %d records\n",
                secs, table.recordCount(), log.count(DataType::Point));
    tracking.mnuStopRealTime_Click();
    // Exits with 0 only when the point layer received every one of the 42,767 positions, including
    // those past the full table.
    return log.count(DataType::Point) == 42767 ? 0 : 1;
}
