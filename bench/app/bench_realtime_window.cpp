// Real-time tracking as a user runs it: the program's main window and the
// Real Time Window shown, a separate trekora-gpssim process streaming ten
// positions a second, every position logged into a point and a line layer.
// Prints the program's own processor time as a share of one core and its
// resident memory growth over the run (default 600 s, the first argument
// overrides). The simulator's processor time is its own process's and is
// not counted.
#include "app/RealTimeController.h"
#include "app/frmMain.h"
#include "app/frmRealTime.h"
#include "core/ScriptedInteraction.h"
#include "core/Settings.h"
#include "gps/ReceiverSession.h"
#include "table/GpsTable.h"

#include "support/ProcessFigures.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace trekora;

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Starts trekora-gpssim at 10 Hz and returns its pseudo-terminal's path.
QString startSimulator(QProcess& sim) {
    sim.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/trekora-gpssim"));
    sim.setArguments({QStringLiteral("--rate"), QStringLiteral("10")});
    sim.start();
    QString path;
    waitUntil(
        [&] {
            const QByteArray line = sim.readLine().trimmed();
            if (line.startsWith("PTY "))
                path = QString::fromLocal8Bit(line.mid(4));
            return !path.isEmpty() || sim.state() == QProcess::NotRunning;
        },
        10000);
    return path;
}

void loadLayer(frmRealTime& window, ScriptedInteraction& ui, int type, const QString& path) {
    ui.answerFile(path);
    window.optDataType_Click(type);
    window.cmdLoad_Click();
    window.cmdControls_Click(1);
}

int rows(frmMain& window) {
    return window.table().hasRecords() ? window.table().recordCount() : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(10, QByteArray(argv[1]).toInt()) : 600;
    QTemporaryDir dir;
    Settings::useFile(dir.filePath(QStringLiteral("bench.ini")));
    ScriptedInteraction ui;
    setUserInteraction(&ui);

    QProcess sim;
    const QString pty = startSimulator(sim);
    if (pty.isEmpty()) {
        std::printf("real-time window: trekora-gpssim did not start\n");
        return 1;
    }
    Settings::set("port", "port", "1");
    Settings::set("port", "device1", pty);
    Settings::set("proj", "proj", "26915");

    frmMain window(StartOptions{{}, false});
    window.Form_Load();
    window.show();
    if (!waitUntil([&] { return window.session().connected(); }, 20000)) {
        std::printf("real-time window: the program did not connect to %s\n", qPrintable(pty));
        return 1;
    }
    window.menus().mnuStartRT->trigger();
    frmRealTime* rt = window.realTime().window();
    if (!rt) {
        std::printf("real-time window: START did not open the window\n");
        return 1;
    }
    loadLayer(*rt, ui, 0, dir.filePath(QStringLiteral("points.shp")));
    loadLayer(*rt, ui, 1, dir.filePath(QStringLiteral("line.shp")));
    // Settle: the first positions, the layers' files opened.
    waitUntil([&] { return rows(window) >= 20; }, 20000);

    const int rowsBefore = rows(window);
    const long rssBefore = bench::residentKb();
    const double cpuBefore = bench::processorSeconds();
    QElapsedTimer wall;
    wall.start();
    waitUntil([] { return false; }, seconds * 1000);
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const double cpu = bench::processorSeconds() - cpuBefore;
    const long rssGrowth = bench::residentKb() - rssBefore;
    const int logged = rows(window) - rowsBefore;

    ui.answerInput(QStringLiteral("trail"));
    window.menus().mnuStopRT->trigger();
    sim.terminate();
    sim.waitForFinished(5000);
    std::printf("real-time window at 10 Hz for %.0f s, point and line layers: %d positions "
                "logged; the program used %.2f %% of one core; resident memory %+ld kB\n",
                wallSeconds, logged, cpu / wallSeconds * 100.0, rssGrowth);
    return 0;
}
