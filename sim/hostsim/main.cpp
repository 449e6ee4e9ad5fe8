/*
 * Parses which partners to play and how, then starts a HostSimulator on the session bus. It prints
 * a ready line and runs the event loop until the process is stopped. Bad option values, a layer
 * without a name, or no role at all show the help and exit with status 2. A bus name that cannot
 * be taken exits with status 1.
 */
#include "HostSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTextStream>
#include <cstdio>

// trekora-hostsim: ArcView, Landview and ArcExplorer on the session bus, for
// trying the program's partner menus and for its tests.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trekora-hostsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays ArcView, Landview and ArcExplorer on the session bus for Trekora. Every message "
        "received is printed, one per line; lines typed on standard input are sent to Trekora "
        "as Landview commands."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("arcview"), QStringLiteral("Play ArcView.")});
    parser.addOption({QStringLiteral("landview"), QStringLiteral("Play Landview.")});
    parser.addOption({QStringLiteral("arcexplorer"), QStringLiteral("Play ArcExplorer.")});
    parser.addOption({QStringLiteral("arcview-answer"),
                      QStringLiteral("How ArcView answers data requests: data, error or none."),
                      QStringLiteral("answer"), QStringLiteral("data")});
    parser.addOption({QStringLiteral("layer"),
                      QStringLiteral("A layer Landview lists (repeatable)."),
                      QStringLiteral("name=path")});
    parser.addOption({QStringLiteral("exchange"),
                      QStringLiteral("The exchange folder (default: asked of Trekora)."),
                      QStringLiteral("folder")});
    // process handles the help option and rejects unknown options before any value is read.
    parser.process(app);

    trekora::hostsim::SimOptions options;
    options.arcView = parser.isSet(QStringLiteral("arcview"));
    options.landview = parser.isSet(QStringLiteral("landview"));
    options.arcExplorer = parser.isSet(QStringLiteral("arcexplorer"));
    const QString answer = parser.value(QStringLiteral("arcview-answer"));
    if (answer == QLatin1String("error"))
        options.arcViewAnswer = trekora::hostsim::SimOptions::ArcViewAnswer::Error;
    else if (answer == QLatin1String("none"))
        options.arcViewAnswer = trekora::hostsim::SimOptions::ArcViewAnswer::Silent;
    else if (answer != QLatin1String("data"))
        parser.showHelp(2);
    for (const QString& layer : parser.values(QStringLiteral("layer"))) {
        // Splits at the first '=', so a path may itself contain '=': "Roads=/x/a=b.shp" gives name
        // "Roads" and path "/x/a=b.shp". A missing '=' or an empty name shows the help.
        const qsizetype equals = layer.indexOf(QLatin1Char('='));
        if (equals <= 0)
            parser.showHelp(2);
        options.layers.append({layer.left(equals), layer.mid(equals + 1)});
    }
    // Empty when --exchange is absent, which makes the simulator ask the program for the folder.
    options.exchangeFolder = parser.value(QStringLiteral("exchange"));
    if (!options.arcView && !options.landview && !options.arcExplorer)
        parser.showHelp(2);

    trekora::hostsim::HostSimulator simulator(options);
    QString error;
    if (!simulator.start(QDBusConnection::sessionBus(), &error)) {
        QTextStream(stderr) << "trekora-hostsim: " << error << '\n';
        return 1;
    }
    // Watchers know from this line that the names are taken.
    std::fputs("hostsim: ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
