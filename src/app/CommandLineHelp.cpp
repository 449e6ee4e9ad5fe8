/*
 * Decides from the command-line arguments whether help or the version was asked for, and supplies
 * both texts for printing. The version line is built from the title and the three version
 * constants. The usage text describes every mode the program accepts, including the exit statuses
 * shared by quiet mode and the convert command.
 */
#include "app/CommandLineHelp.h"

#include "app/AppVersion.h"

namespace trekora::CommandLineHelp {

// A first argument of convert leaves every argument to the convert command, so a --help after it
// is not taken here. Otherwise the first --help, -h or --version in order wins: "--version --help"
// gives Version.
Request requested(const QStringList& arguments) {
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("convert"))
        return Request::None;
    for (const QString& a : arguments) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return Request::Help;
        if (a == QLatin1String("--version"))
            return Request::Version;
    }
    return Request::None;
}

QString versionText() {
    // The three numbers follow the title, joined by dots, and the line ends in a newline.
    return QStringLiteral("%1 %2.%3.%4\n")
        .arg(QString::fromLatin1(kAppTitle))
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision);
}

QString usageText() {
    // The four exit statuses listed here, 0 done, 1 failed, 2 usage error and 3 partial, are the
    // values runConvertCommand returns.
    return QStringLiteral(
        "usage: trekora [RECEIVER] [minimize]\n"
        "       trekora [RECEIVER] quiet,TASK...\n"
        "       trekora convert INPUT OUTPUT [--from CODE] [--proj CODE]\n"
        "                       [--shape point|line|polygon] [--append] [--encoding 1252|utf-8]\n"
        "                       [--type waypoint|route|track]\n"
        "       trekora --install-qgis-plugin\n"
        "       trekora --help | --version\n"
        "\n"
        "Without arguments the program opens its window and connects to the receiver\n"
        "on the stored port.\n"
        "\n"
        "RECEIVER is one of:\n"
        "  --device PATH          use PATH (a serial device) as the current port's device;\n"
        "                         drive:MOUNT names a receiver that mounts as a drive\n"
        "  --simulate[=FILE.gpx]  start a simulated receiver as the current port's device,\n"
        "                         serving the demo data or the file's waypoints, routes\n"
        "                         and tracks\n"
        "  --demo NAME            with --simulate: the demo data set, itasca (Itasca State\n"
        "                         Park, Minnesota; the default) or yosemite (Yosemite\n"
        "                         Valley, California)\n"
        "  --gpsd[=HOST:PORT]     the receiver gpsd serves (default localhost:2947), in\n"
        "                         NMEA mode\n"
        "  --replay FILE [--replay-speed N]\n"
        "                         a recorded NMEA log played at its own pace (N times as\n"
        "                         fast), in NMEA mode\n"
        "  minimize               start with the window minimised\n"
        "  quiet,...              run one task without questions and exit; no display is\n"
        "                         needed:\n"
        "                           quiet,download,waypoint|track,point|line|polygon,FILE[,CODE]\n"
        "                           quiet,upload,waypoint|track,-,FILE[,CODE]\n"
        "                           quiet,rt_start,SECONDS,METRES,FILE.shp[,CODE]\n"
        "                         (FILE ends in .shp, .dbf or .txt; exit status 0 done,\n"
        "                         1 failed, 2 usage error, 3 partial)\n"
        "  convert                convert between shapefiles, dBASE tables and delimited\n"
        "                         text without a window (exit status as for quiet)\n"
        "  --install-qgis-plugin  link the program's plugin into the default QGIS profile\n"
        "                         and enable it: QGIS then serves as the map\n"
        "  --help                 print this text and exit\n"
        "  --version              print the version and exit\n");
}

} // namespace trekora::CommandLineHelp
