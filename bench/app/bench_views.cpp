// The receiver views: 100,000 NMEA sentences fed into the NMEA viewer at full
// speed (total time and the longest turn of the event loop, paints included,
// while the window is shown), and a 240×320 16-bit screen image from the
// simulator throttled to 115200 baud against the time its bytes need on the
// line. No peer tool fetches screens or shows NMEA, so there is no peer figure.
#include "app/frmNMEAViewer.h"
#include "core/ScriptedInteraction.h"
#include "core/Settings.h"
#include "gps/GarminLink.h"
#include "sim/SimulatedReceiver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace trekora;

namespace {

QStringList sampleSentences() {
    QStringList sentences;
    QFile log(QStringLiteral(TREKORA_SOURCE_DIR "/tests/data/nmea/GPSmap-76S.log"));
    if (log.open(QIODevice::ReadOnly))
        for (const QByteArray& line : log.readAll().split('\n'))
            if (line.startsWith('$'))
                sentences << QString::fromLatin1(line.trimmed());
    if (sentences.isEmpty())
        sentences << QStringLiteral(
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
    return sentences;
}

void benchNmeaViewer() {
    const QStringList sentences = sampleSentences();
    constexpr int kSentences = 100000;
    constexpr int kBurst = 100; // sentences between two turns of the event loop
    frmNMEAViewer viewer;
    viewer.resize(640, 600);
    viewer.show();
    QCoreApplication::processEvents();

    double longestTurnMs = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < kSentences; ++i) {
        viewer.feed(sentences[i % sentences.size()]);
        if ((i + 1) % kBurst == 0) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longestTurnMs = std::max(longestTurnMs, turn.nsecsElapsed() / 1e6);
        }
    }
    viewer.flush();
    viewer.tbxNMEAStrings->viewport()->repaint();
    const double seconds = total.nsecsElapsed() / 1e9;
    // One paint of a full window, timed on its own.
    QElapsedTimer paint;
    paint.start();
    viewer.tbxNMEAStrings->viewport()->repaint();
    const double paintMs = paint.nsecsElapsed() / 1e6;
    std::printf("NMEA viewer: %d sentences fed at full speed in %.3f s (%d lines kept, %lld "
                "dropped); longest event-loop turn %.1f ms; a full repaint %.1f ms\n",
                kSentences, seconds, viewer.tbxNMEAStrings->document()->blockCount(),
                static_cast<long long>(viewer.droppedLines()), longestTurnMs, paintMs);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

void benchScreenImage() {
    sim::SimConfig config;
    config.throttle = true;
    config.productId = 695; // 240×320, 16 bits per pixel
    // The Yosemite set, so the figures stay comparable with earlier runs.
    sim::SimulatedReceiver unit(config, sim::SimData::demo(sim::DemoSet::Yosemite));
    if (!unit.start()) {
        std::printf("screen image: the simulator did not start\n");
        return;
    }
    unit.assignToPort(1);
    GarminLink link;
    link.setPort(1);
    link.setSettings(QStringLiteral("115200,N,8,1"));
    if (!link.OpenPort()) {
        std::printf("screen image: the link did not open\n");
        return;
    }
    link.RequestProductData();
    QImage picture;
    QObject::connect(&link, &GarminLink::ImageProgress, [&](qint16 percent, const QImage& i) {
        if (percent >= 100)
            picture = i;
    });
    const qint64 before = unit.bytesSent() + unit.bytesReceived();
    QElapsedTimer clock;
    clock.start();
    link.RequestScreenShot();
    waitUntil([&] { return !picture.isNull(); }, 120000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 bytes = unit.bytesSent() + unit.bytesReceived() - before;
    const double lineSeconds = bytes * 10.0 / 115200.0;
    std::printf("screen image %dx%d, 16 bits, throttled to 115200 baud: %.3f s; the %lld bytes "
                "(both directions) need %.3f s on the line: %+.1f %%%s\n",
                picture.width(), picture.height(), seconds, static_cast<long long>(bytes),
                lineSeconds, (seconds / lineSeconds - 1.0) * 100.0,
                picture == unit.screenPicture() ? "" : " (picture differs!)");
    link.ClosePort();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::useFile(dir.filePath(QStringLiteral("bench.ini")));
    ScriptedInteraction interaction;
    setUserInteraction(&interaction);
    benchNmeaViewer();
    benchScreenImage();
    return 0;
}
