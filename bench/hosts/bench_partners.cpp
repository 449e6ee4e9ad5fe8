// A live position handed to both desktop partners (ArcView's script call and
// Landview's poke, each after its presence test, as the real-time intake does)
// over a session bus of its own, with trekora-hostsim playing the partners.
// Prints the time per position: median, 99th percentile and worst of 1,000.
#include "hosts/ArcViewTexts.h"
#include "hosts/DBusPartnerChannel.h"
#include "hosts/DesktopBridges.h"
#include "io/FieldMapping.h"
#include "io/IoContext.h"
#include "support/QuietBridgeHost.h"
#include "table/GpsTable.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace trekora;

// The bridges need a main window only for the table and for letting events run.
class BenchHost : public bench::QuietBridgeHost {
public:
    IoContext& io() override { return m_io; }

private:
    HeadlessTableHost m_tableHost;
    GpsTable m_table{m_tableHost};
    AcceptingFieldChooser m_chooser;
    IoContext m_io{m_table, m_chooser, [](bool) { return true; }, [](const QString&, bool) {}, {}};
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {"--session", "--nofork", "--nopidfile", "--print-address"});
    if (!daemon.waitForStarted(10000) || !daemon.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_partners: dbus-daemon did not start\n");
        return 1;
    }
    const QByteArray address = daemon.readLine().trimmed();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    QProcess sim;
    sim.setProcessEnvironment(environment);
    sim.setStandardOutputFile(QProcess::nullDevice());
    sim.start(QStringLiteral(TREKORA_BIN_DIR "/trekora-hostsim"),
              {"--arcview", "--landview", "--exchange", QDir::tempPath()});
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("bench"));
    hosts::DBusPartnerChannel channel(bus);
    BenchHost host;
    hosts::DesktopBridges partners(channel, host, QDir::tempPath(), QDir::tempPath() + "/t.shp");
    QElapsedTimer wait;
    wait.start();
    while (!(partners.arcviewPresent() && partners.landviewPresent()) && wait.elapsed() < 10000)
        QThread::msleep(20);

    constexpr int kPositions = 1000;
    constexpr int kWarmUp = 50;
    std::vector<double> microseconds;
    microseconds.reserve(kPositions);
    QElapsedTimer all;
    for (int i = 0; i < kPositions + kWarmUp; ++i) {
        if (i == kWarmUp)
            all.start();
        const QString point = QStringLiteral("-93.26%1,44.97%1,479208.45,4980539.18,3.5")
                                  .arg(i, 4, 10, QLatin1Char('0'));
        QElapsedTimer timer;
        timer.start();
        if (partners.landviewPresent())
            partners.landviewSendPosition(point);
        if (partners.arcviewPresent())
            partners.arcviewExecute(hosts::arcview::receiveGarminSentence(point));
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        if (i >= kWarmUp) // the first ones warm the connection up
            microseconds.push_back(us);
    }
    // Landview takes texts in order: its answer to this one means it has
    // taken every position before it.
    channel.poke(QStringLiteral("FromGarminText"), QStringLiteral("RTC"),
                 hosts::Delivery::Confirmed);
    const double delivered = double(all.nsecsElapsed()) / 1e6;
    std::printf("real-time position to ArcView and Landview over the session bus (%d positions)\n",
                kPositions);
    std::printf("  time in the intake per position: median %.0f us, 99th percentile %.0f us, "
                "worst %.0f us\n",
                percentile(microseconds, 0.5), percentile(microseconds, 0.99),
                percentile(microseconds, 1.0));
    std::printf("  all %d taken by the partners after %.1f ms (%.0f us per position)\n", kPositions,
                delivered, delivered * 1000.0 / kPositions);
    std::printf("  (no peer tool: the partners are the program's own simulator)\n");
    sim.terminate();
    sim.waitForFinished(5000);
    daemon.terminate();
    daemon.waitForFinished(5000);
    return 0;
}
