// Position source figures: the processor time a 10 Hz position stream from
// the simulated receiver costs through the link (simulator and link share
// this process, so the figure is an upper bound for the program's side),
// and how fast and in how much memory a long NMEA log replays at full speed.
#include "core/Settings.h"
#include "gps/GarminLink.h"
#include "gps/PositionSource.h"
#include "gps/transport/DeviceAddress.h"
#include "sim/SimulatedReceiver.h"

#include "support/ProcessFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace trekora;

namespace {

// The simulator and link run in this process. NMEA runs at 4800 baud and PVT at 9600. Both
// position sources are attached, and fixes counts positions from either one. The processor time of
// the wait is reported as a share of the elapsed wall time.
void benchStream(bool nmea, int seconds) {
    sim::SimConfig config;
    config.nmea = nmea;
    config.rateHz = 10;
    sim::SimulatedReceiver receiver(config);
    QString error;
    if (!receiver.start(&error)) {
        std::printf("simulator: %s\n", qPrintable(error));
        return;
    }
    receiver.assignToPort(1);
    GarminLink link;
    link.setPort(1);
    link.setSettings(nmea ? QStringLiteral("4800,N,8,1") : QStringLiteral("9600,N,8,1"));
    gps::PvtPositionSource pvt;
    gps::NmeaPositionSource sentences;
    pvt.attach(link);
    sentences.attach(link);
    int fixes = 0;
    for (gps::PositionSource* s :
         {static_cast<gps::PositionSource*>(&pvt), static_cast<gps::PositionSource*>(&sentences)})
        QObject::connect(s, &gps::PositionSource::positionReceived, [&] { ++fixes; });
    // If the port does not open, the function returns without printing a figure.
    if (!link.OpenPort())
        return;
    // Only the PVT case asks the receiver to start streaming. In NMEA mode the sentences come
    // without a request.
    if (!nmea)
        link.StartPositionStream();
    const double cpu0 = bench::processorSeconds();
    QElapsedTimer clock;
    clock.start();
    // qWait turns the event loop, so the simulator and link keep exchanging data during the
    // measured span.
    QTest::qWait(seconds * 1000);
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = bench::processorSeconds() - cpu0;
    link.ClosePort();
    // For example, 0.3 s of processor time over 10.0 s prints 3.00 %.
    std::printf("%-4s stream at 10 Hz: %d positions in %.1f s, %.2f %% of one core "
                "(simulator and link together)\n",
                nmea ? "NMEA" : "PVT", fixes, wall, 100.0 * cpu / wall);
}

// Writes an RMC and a GGA sentence per epoch (72,000 lines), replays them through port 2, and
// reports sentences per second and peak resident growth.
void benchReplay() {
    // An hour of a 10 Hz receiver: RMC and GGA each tenth of a second.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hour.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    constexpr int kEpochs = 36000;
    for (int i = 0; i < kEpochs; ++i) {
        // t is whole seconds and i % 10 * 10 the hundredths. For example, i = 36005 gives t = 3600
        // and the stamp 130000.50.
        const int t = i / 10;
        const QByteArray stamp = QStringLiteral("%1%2%3.%4")
                                     .arg(12 + t / 3600, 2, 10, QLatin1Char('0'))
                                     .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(t % 60, 2, 10, QLatin1Char('0'))
                                     .arg(i % 10 * 10, 2, 10, QLatin1Char('0'))
                                     .toLatin1();
        file.write("$GPRMC," + stamp + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n");
        file.write("$GPGGA," + stamp + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n");
    }
    file.close();
    // Port 2's device is the log replayed with argument 1000; the printed figure calls this speed
    // 1000.
    Settings::set(QStringLiteral("port"), QStringLiteral("device2"),
                  gps::DeviceAddress::replay(path, 1000).text());
    GarminLink link;
    link.setPort(2);
    int sentences = 0;
    bool ended = false;
    QObject::connect(&link, &GarminLink::sentenceReceived, [&] { ++sentences; });
    // A link problem is taken as the end of the replay, and the handler answers cancel through
    // code.
    QObject::connect(&link, &GarminLink::LinkProblem,
                     [&](qint16& code, const QString&, const QByteArray&) {
                         ended = true;
                         code = GarminLink::kAnswerCancel;
                     });
    const long rss0 = bench::residentKb();
    long rssPeak = rss0;
    QElapsedTimer clock;
    clock.start();
    if (!link.OpenPort())
        return;
    // Resident memory is sampled every 50 ms for the peak. The loop stops after 120 s even without
    // an end.
    while (!ended && clock.elapsed() < 120000) {
        QTest::qWait(50);
        rssPeak = std::max(rssPeak, bench::residentKb());
    }
    const double wall = clock.elapsed() / 1000.0;
    std::printf("replay of a one-hour 10 Hz log (%d sentences, %.1f MB) at speed 1000: %.1f s, "
                "%.0f sentences/s, resident memory growth %ld kB\n",
                sentences, QFileInfo(path).size() / 1e6, wall, sentences / wall, rssPeak - rss0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::useFile(dir.filePath(QStringLiteral("bench.ini")));
    benchStream(false, 10);
    benchStream(true, 10);
    benchReplay();
    return 0;
}
