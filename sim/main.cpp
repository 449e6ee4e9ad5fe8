// trekora-gpssim: a simulated handheld receiver on a pseudo-terminal.
#include "sim/GpxReader.h"
#include "sim/SimulatedReceiver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace trekora::sim;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trekora-gpssim"));
    // Writing to the pseudo-terminal after its reader has gone then fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated handheld GPS receiver on a pseudo-terminal: prints \"PTY PATH\" "
                       "and serves PATH until killed or until standard input closes."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("GPX file to load instead of a demo set"),
                                  QStringLiteral("FILE.gpx"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Built-in data set: itasca (Itasca State Park, Minnesota; the default) or "
                       "yosemite (Yosemite Valley, California)"),
        QStringLiteral("NAME"));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Symbolic link to create to the device"),
                                  QStringLiteral("PATH"));
    const QCommandLineOption nmea(QStringLiteral("nmea"), QStringLiteral("NMEA interface mode"));
    const QCommandLineOption throttle(QStringLiteral("throttle"),
                                      QStringLiteral("Pace bytes at the line speed"));
    const QCommandLineOption product(QStringLiteral("product"), QStringLiteral("Product id"),
                                     QStringLiteral("ID"));
    const QCommandLineOption software(
        QStringLiteral("software"), QStringLiteral("Software version x 100"), QStringLiteral("N"));
    const QCommandLineOption description(QStringLiteral("description"),
                                         QStringLiteral("Product description"),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption protocols(QStringLiteral("protocols"),
                                       QStringLiteral("Capability array, e.g. \"P000 L001 A010\""),
                                       QStringLiteral("LIST"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Fault to inject: %1").arg(faultNames().join(QStringLiteral(", "))),
        QStringLiteral("NAME"));
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  QStringLiteral("Positions a second, 1 to 10 (default 1)"),
                                  QStringLiteral("HZ"));
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        QStringLiteral("Screen as WIDTHxHEIGHTxBITS, bits 1, 2, 4, 8 or 16 (default: the "
                       "product's; %1; others 160x288x2)")
            .arg(screenProductsText()),
        QStringLiteral("WxHxBITS"));
    parser.addOptions({data, demo, link, nmea, throttle, product, software, description, protocols,
                       fault, rate, screen});
    parser.process(app);

    SimConfig config;
    config.nmea = parser.isSet(nmea);
    config.throttle = parser.isSet(throttle);
    config.linkPath = parser.value(link);
    // ok starts true so an unset --product still lets --software be checked. A bad --product skips
    // the --software check, and both lead to the same message with status 2.
    bool ok = true;
    if (parser.isSet(product))
        config.productId = static_cast<std::int16_t>(parser.value(product).toInt(&ok));
    if (ok && parser.isSet(software))
        config.softwareVersion = static_cast<std::int16_t>(parser.value(software).toInt(&ok));
    if (!ok) {
        std::fprintf(stderr, "trekora-gpssim: --product and --software take numbers\n");
        return 2;
    }
    if (parser.isSet(rate)) {
        config.rateHz = parser.value(rate).toInt(&ok);
        // toInt sets ok to false for text that is not a number, so "abc" and "0" both give this
        // message.
        if (!ok || config.rateHz < 1 || config.rateHz > SimConfig::kMaxRateHz) {
            std::fprintf(stderr, "trekora-gpssim: --rate takes 1 to %d\n", SimConfig::kMaxRateHz);
            return 2;
        }
    }
    if (parser.isSet(description))
        config.description = parser.value(description);
    if (parser.isSet(protocols))
        config.protocols = parser.value(protocols);
    if (parser.isSet(fault)) {
        const auto f = faultFromName(parser.value(fault));
        if (!f) {
            std::fprintf(stderr, "trekora-gpssim: unknown fault %s (known: %s)\n",
                         qPrintable(parser.value(fault)),
                         qPrintable(faultNames().join(QStringLiteral(", "))));
            return 2;
        }
        config.fault = *f;
    }
    if (parser.isSet(screen)) {
        const auto format = screenFormatFromText(parser.value(screen));
        if (!format) {
            std::fprintf(stderr, "trekora-gpssim: --screen takes WIDTHxHEIGHTxBITS (16 to 1024 "
                                 "pixels; 1, 2, 4, 8 or 16 bits)\n");
            return 2;
        }
        config.screen = *format;
    }
    DemoSet demoSet = DemoSet::Itasca;
    // The two are refused together only when --demo names a known set. --data alone keeps Itasca
    // as the base set, and the GPX file is then read into that SimData.
    if (parser.isSet(demo)) {
        const auto named = demoSetFromName(parser.value(demo));
        if (!named) {
            std::fprintf(stderr, "trekora-gpssim: unknown demo %s (known: %s)\n",
                         qPrintable(parser.value(demo)),
                         qPrintable(demoSetNames().join(QStringLiteral(", "))));
            return 2;
        }
        if (parser.isSet(data)) {
            std::fprintf(stderr,
                         "trekora-gpssim: --demo and --data each name the data: give one\n");
            return 2;
        }
        demoSet = *named;
    }
    SimData simData = SimData::demo(demoSet);
    if (parser.isSet(data)) {
        QString error;
        // A file or start failure exits with status 1, while argument errors exit with 2.
        if (!GpxReader::readFile(parser.value(data), simData, &error)) {
            std::fprintf(stderr, "trekora-gpssim: %s\n", qPrintable(error));
            return 1;
        }
    }

    SimulatedReceiver receiver(config, simData);
    QString error;
    if (!receiver.start(&error)) {
        std::fprintf(stderr, "trekora-gpssim: %s\n", qPrintable(error));
        return 1;
    }
    // stdout to a pipe is block-buffered. Flushing lets a parent waiting for this line read the
    // path at once.
    std::printf("PTY %s\n", qPrintable(receiver.ptyPath()));
    std::fflush(stdout);

    // Runs until killed or until standard input closes.
    QSocketNotifier stdinWatch(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinWatch, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        // read returns 0 at end of file and -1 on error, and either ends the loop. Any data
        // written to standard input is read and discarded.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            app.quit();
    });
    // Only reports the vanished device; the loop keeps running.
    QObject::connect(&receiver, &SimulatedReceiver::vanished, &app,
                     [] { std::fprintf(stderr, "trekora-gpssim: the device vanished (fault)\n"); });
    // Signals end the loop through a pipe, so the device link is removed.
    static int signalPipe[2] = {-1, -1};
    // signalPipe is static, so the capture-less handler lambda can reach it; only a capture-less
    // lambda converts to the function pointer std::signal needs.
    if (::pipe(signalPipe) == 0) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            std::signal(sig, [](int) {
                // The handler only writes one byte, a call allowed inside a signal handler, and
                // leaves the quitting to the event loop.
                const char byte = 1;
                [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
            });
    }
    QSocketNotifier signalWatch(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalWatch, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    // Reached after the loop has ended, whether standard input closed or a signal arrived.
    receiver.stop();
    return rc;
}
