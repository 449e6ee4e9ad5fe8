/*
 * Runs one task from the command line without dialogs. runTask parses the command, checks that a
 * receiver is connected and hands the task to download, upload or real-time logging. Each of these
 * drives the main window's own menu handlers and then waits for the receiver session to finish.
 * Every failure goes through fail(), which sets the exit status, clears the result, shows a status
 * message and writes one report line. Problems that still leave a usable result only change the
 * status to Partial. m_result and m_exit are shared by all tasks and reset at the start of each
 * one.
 */
#include "app/QuietDriver.h"

#include "app/DesktopHosts.h"
#include "app/EventWait.h"
#include "app/RealTimeController.h"
#include "app/frmMain.h"
#include "app/frmRealTime.h"
#include "core/Settings.h"
#include "core/TerminalError.h"
#include "core/TextConventions.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "io/ExportRows.h"
#include "io/FieldMapping.h"
#include "io/FileImport.h"
#include "io/GpxImport.h"
#include "io/GpxWriter.h"
#include "io/IoContext.h"
#include "io/ShapefileExport.h"
#include "io/TextFile.h"
#include "proj/ProjectionCatalogue.h"
#include "realtime/LogPrompts.h"
#include "realtime/RealTimeTracking.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"
#include "table/RecordKind.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace trekora {

namespace {

// Status-line texts that fail() also puts at the start of the report line, as in "Error
// Downloading Data from GPS: the folder /x does not exist".
const QString kDownloadError = QStringLiteral("Error Downloading Data from GPS");
const QString kUploadError = QStringLiteral("Error Uploading Data to GPS");
const QString kUnrecognized = QStringLiteral("Unrecognized file type");

// The last three characters, lower-cased, decide the file type: "Track.SHP" gives "shp", and a
// name shorter than three characters gives itself.
QString ending(const QString& fileName) {
    return fileName.right(3).toLower();
}

// Only these four endings are accepted; "data.json" gives "son" and is refused before the receiver
// is asked for anything.
bool knownEnding(const QString& fileName) {
    const QString type = ending(fileName);
    return type == QLatin1String("shp") || type == QLatin1String("dbf") ||
           type == QLatin1String("txt") || type == QLatin1String("gpx");
}

} // namespace

// Report lines go to standard error until setReportSink replaces the sink.
QuietDriver::QuietDriver(frmMain& window)
    : m_window(window),
      m_sink([](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }) {}

// Each line is kept in m_reports whatever the sink is, so the list holds every report even when
// the sink is emptied.
void QuietDriver::report(const QString& text) {
    const QString line = terminal::errorLine(QString(), text);
    m_reports << line;
    if (m_sink)
        m_sink(line);
}

// Returns false so that a task step can end with return fail(...). The report joins the status and
// the reason with ": ". With an empty reason, as after a failed wait, only the status message is
// reported.
bool QuietDriver::fail(QuietExit status, const QString& reason, const QString& statusMessage) {
    m_exit = status;
    m_result = false;
    m_window.Set_Msg(statusMessage);
    report(reason.isEmpty() ? statusMessage : statusMessage + QStringLiteral(": ") + reason);
    return false;
}

// m_finished is set once the task returns, also when the command was refused or logging keeps
// running.
bool QuietDriver::Quiet_Driver(const QString& commandLine) {
    const bool exit = runTask(commandLine);
    m_finished = true;
    return exit;
}

// Returns whether the program should exit now. Both result fields are reset first, so nothing from
// an earlier task leaks into this task's status.
bool QuietDriver::runTask(const QString& commandLine) {
    m_result = false;
    m_exit = QuietExit::Done;
    const bool connected = m_window.session().connected();
    if (!QuietCommand::hasAllFields(commandLine)) {
        // Too short to be a task: the program stays open, as after a normal
        // start, unless there is no receiver to work with.
        if (connected)
            return false;
        m_exit = QuietExit::Failed;
        report(QStringLiteral("No GPS answered on port %1").arg(m_window.portIndex()));
        return true;
    }
    QString error;
    const std::optional<QuietCommand> command = QuietCommand::parse(commandLine, &error);
    // A command that has all its fields but does not parse is a usage error: it is reported with
    // the parser's text and the program exits at once.
    if (!command) {
        m_exit = QuietExit::Usage;
        report(error);
        return true;
    }
    // Checked after parsing, so a malformed command is reported as Usage even when no receiver is
    // present.
    if (!connected) {
        m_exit = QuietExit::Failed;
        report(QStringLiteral("No GPS answered on port %1: nothing was transferred")
                   .arg(m_window.portIndex()));
        return true;
    }
    // Download and upload report through m_result and m_exit, not through their return values.
    // Only real-time start uses its return: after a successful start the program stays open while
    // logging runs.
    switch (command->action) {
    case QuietCommand::Action::Download:
        Quiet_Get_DataFromGPS(command->recordType(), command->shapeType(), command->fileName(),
                              command->projectionCode());
        break;
    case QuietCommand::Action::Upload:
        Quiet_Get_DataToGPS(command->recordType(), command->fileName(), command->projectionCode());
        break;
    case QuietCommand::Action::RealTimeStart:
        // Logging goes on until the program is closed; only a failed start ends it.
        return !Quiet_RealTime_Start(command->field(2), command->field(3), command->fileName(),
                                     command->projectionCode());
    }
    // A listening Landview hears how the task went.
    m_window.desktopHosts().respond(m_result);
    return true;
}

// Returns true only when a non-empty code from the catalogue was stored, and the download reads
// that as a request to project. An empty code keeps the stored projection without a report; an
// unknown code is reported and ignored.
bool QuietDriver::applyProjectionCode(const QString& code) {
    if (code.isEmpty())
        return false;
    if (!ProjectionCatalogue::instance().findCode(code)) {
        report(QStringLiteral("Projection code %1 is not in the projection catalogue: the stored "
                              "projection is used")
                   .arg(code));
        return false;
    }
    Settings::set("proj", "proj", code);
    return true;
}

bool QuietDriver::transferFailed() const {
    return m_window.transferState().outcome == TransferOutcome::Failed;
}

bool QuietDriver::transferFailedPartly() const {
    return m_window.transferState().outcome == TransferOutcome::Partial;
}

bool QuietDriver::waitForTransfer() {
    // The link reports a stalled transfer and quiet mode gives it up (see
    // ReceiverConnection); should the link stay silent about it too, the
    // silence itself ends the wait.
    QElapsedTimer silence;
    silence.start();
    // Each packet restarts the silence timer. So only a gap longer than kSilenceMs between packets
    // ends the wait, not a long transfer as a whole.
    const QMetaObject::Connection heard =
        QObject::connect(&m_window.garmin(), &GarminLink::PacketReceived, &m_window.garmin(),
                         [&silence](const QByteArray&) { silence.restart(); });
    bool silent = false;
    waitLettingEventsRun(
        [&] {
            // A finished transfer or a lost connection ends the wait at once; otherwise the wait
            // is bounded by the one-hour kTransferWaitMs.
            if (m_window.session().transferFinished() ||
                m_window.session().connection() == ReceiverSession::Connection::NotConnected)
                return true;
            silent = silence.elapsed() > kSilenceMs;
            return silent;
        },
        kTransferWaitMs);
    // The lambda captures the local timer by reference, so the connection must be dropped before
    // the timer goes out of scope.
    QObject::disconnect(heard);
    if (silent)
        report(QStringLiteral("The GPS fell silent: the transfer was given up"));
    // A wait that runs out of time leaves transferFinished false. So a timeout, silence and a
    // Failed outcome all count as failure, while a Partial outcome still counts as success here.
    return m_window.session().transferFinished() && !silent && !transferFailed();
}

// Checks the output path before any transfer. A folder given as the file name, a missing parent
// folder, a folder that cannot be written or an existing read-only file each fail with
// kDownloadError.
bool QuietDriver::outputUsable(const QString& fileName) {
    const QFileInfo file(fileName);
    if (file.isDir())
        return fail(QuietExit::Failed, fileName + QStringLiteral(" is a folder, not a file"),
                    kDownloadError);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return fail(QuietExit::Failed,
                    QStringLiteral("the folder ") + folder.filePath() +
                        QStringLiteral(" does not exist"),
                    kDownloadError);
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return fail(QuietExit::Failed, fileName + QStringLiteral(" cannot be written"),
                    kDownloadError);
    return true;
}

// Picks the writer by file ending. Any ending other than shp, dbf and gpx gets the text writer;
// after knownEnding that can only be txt.
bool QuietDriver::writeOutput(const QString& shapeType, bool projected, const QString& fileName) {
    const QString type = ending(fileName);
    if (type == QLatin1String("shp"))
        return Save_Shapefile(m_window.io(), shapeType, projected, fileName, false);
    if (type == QLatin1String("dbf"))
        return Save_DBF(m_window.io(), fileName, false);
    if (type == QLatin1String("gpx"))
        return Save_Gpx(m_window.io(), fileName);
    return Save_TextFile(m_window.io(), fileName, QString(), false);
}

bool QuietDriver::Quiet_Get_DataFromGPS(const QString& recordType, const QString& shapeType,
                                        const QString& fileName, const QString& projectionCode) {
    m_result = false;
    // Everything that can be told from the command line is checked before
    // the receiver is asked for anything, and before any file is made.
    if (!knownEnding(fileName)) {
        m_window.Set_Msg(kUnrecognized);
        return fail(QuietExit::Failed, kUnrecognized + QStringLiteral(" of ") + fileName,
                    kDownloadError);
    }
    if (!outputUsable(fileName))
        return false;
    // Applied before the transfer so that the download's projection step sees the new code;
    // projected records whether a projection was asked for.
    const bool projected = applyProjectionCode(projectionCode);
    // The task's record word is a type key ("waypoint" or "track").
    const bool waypoints = recordKindOf(recordType) == RecordKind::Waypoint;
    // The enabled state of the menu entry decides whether the receiver can send now; when the
    // entry is disabled, the task fails before the receiver is asked.
    if (!m_window.isControlEnabled(waypoints ? QStringLiteral("mnuWptDownload")
                                             : QStringLiteral("mnuTrkDownload")))
        return fail(QuietExit::Failed, QStringLiteral("the GPS cannot send data now (NMEA mode?)"),
                    kDownloadError);
    if (waypoints)
        m_window.mnuWDownload_Click();
    else
        m_window.mnuTDownload_Click();
    if (!waitForTransfer())
        return fail(QuietExit::Failed, QString(), kDownloadError);

    const TransferState& state = m_window.transferState();
    // When a projection was asked for but never ran, nothing is written. Problems of a projection
    // that did run are only reported here and make the result Partial further down.
    if (projected && !state.projectionRan)
        return fail(QuietExit::Failed,
                    QStringLiteral("the points could not be projected: ") + state.projectionProblem,
                    kDownloadError);
    if (!state.projectionProblem.isEmpty())
        report(state.projectionProblem);
    GpsTable& table = m_window.table();
    // Waypoints that are to be written as anything other than points become a track first, so the
    // shape can be built from them.
    if (waypoints && shapeType != QLatin1String("point")) {
        table.ChangeRecordType(RecordType::Track);
        m_window.showTypeOption(RecordType::Track);
    }
    // A shape needs a position: records the projection could not place are
    // left out of a shapefile (and were named above), never written at 0, 0.
    // Text and dBASE files keep them, with blank projected cells.
    const bool leftOut = ending(fileName) == QLatin1String("shp") &&
                         dropRecordsWithoutCoordinates(table, projected) > 0;
    // The shared IO report is cleared before and after writing, so only this write's problems are
    // counted.
    IoReport& written = m_window.io().report;
    written.clear();
    if (!writeOutput(shapeType, projected, fileName))
        return fail(QuietExit::Failed, fileName + QStringLiteral(" could not be written"),
                    kDownloadError);
    // Values the file could not hold as they stood make the output partial.
    const bool notWritten = written.hasProblems();
    for (const QString& line : written.problemLines())
        report(line);
    written.clear();
    m_window.Set_Msg(QStringLiteral("Shapefile saved to ") + fileName);
    m_window.hideQuietStatus();
    m_result = true;
    m_exit = QuietExit::Done;
    // Records lost in the transfer, left out of the shapefile or not written are checked before
    // records that only lack projected coordinates. Both cases give Partial, with a result of
    // true.
    if (transferFailedPartly() || leftOut || notWritten) {
        m_exit = QuietExit::Partial;
        report(QStringLiteral("Shapefile saved to ") + fileName +
               QStringLiteral(", but not every record of the GPS is in it"));
    } else if (!state.projectionProblem.isEmpty()) {
        m_exit = QuietExit::Partial;
        report(QStringLiteral("Shapefile saved to ") + fileName +
               QStringLiteral(", but not every record in it has projected coordinates"));
    }
    return true;
}

bool QuietDriver::Quiet_Get_DataToGPS(const QString& recordType, const QString& fileName,
                                      const QString& projectionCode) {
    m_result = false;
    if (!knownEnding(fileName)) {
        m_window.Set_Msg(kUnrecognized);
        return fail(QuietExit::Failed, kUnrecognized + QStringLiteral(" of ") + fileName,
                    kUploadError);
    }
    // Unlike the download, a rejected or empty code does not stop the upload; the stored
    // projection is used.
    applyProjectionCode(projectionCode);
    // The field-mapping dialog is never shown: the suggestions are taken.
    AcceptingFieldChooser chooser;
    IoContext& shared = m_window.io();
    // This private IoContext shares the table and settings of the window's context but has its own
    // chooser and its own report. The accepted field mapping and the problems of this load
    // therefore stay local.
    IoContext io{shared.table, chooser, shared.projectTable, shared.writePrj, {}};
    io.heightsInFeet = shared.heightsInFeet;
    // A GPX file gives the kind the task names; nothing is asked.
    io.gpxKind = recordKindOf(recordType);
    const QString type = ending(fileName);
    bool loaded = false;
    if (type == QLatin1String("shp"))
        loaded = Open_Shapefile(io, fileName);
    else if (type == QLatin1String("dbf"))
        loaded = Open_DBF(io, fileName);
    else if (type == QLatin1String("gpx"))
        loaded = Open_Gpx(io, fileName);
    else
        loaded = Open_Textfile(io, fileName);
    // A refusal from the chooser names the missing required fields; without a refusal, the load
    // failed for some other reason.
    if (!loaded)
        return fail(QuietExit::Failed,
                    chooser.refusal().isEmpty()
                        ? fileName + QStringLiteral(" could not be loaded")
                        : QStringLiteral("required fields missing in ") + fileName +
                              QStringLiteral(": ") + chooser.refusal(),
                    kUploadError);
    // Records the file could not give (a coordinate out of range, say) are
    // not sent: the upload is then partial.
    const bool refusedRows = io.report.hasProblems();
    for (const QString& line : io.report.problemLines())
        report(line);
    GpsTable& table = m_window.table();
    // A waypoint file goes up as a track when the task says so, and back.
    const auto wanted = recordKindOf(recordType);
    const auto current = table.currentRecordKind();
    // The table is swapped only between the two known kinds; an unknown task word or table kind
    // leaves the table as loaded.
    const bool swap = (wanted == RecordKind::Waypoint && current == RecordKind::Track) ||
                      (wanted == RecordKind::Track && current == RecordKind::Waypoint);
    if (swap) {
        table.ChangeRecordType(recordTypeKey(*wanted));
        m_window.showTypeOption(recordTypeKey(*wanted));
    }
    m_window.refreshTable();
    // The waypoint upload is tried first, and the track upload only when the waypoint entry is
    // disabled.
    if (m_window.isControlEnabled(QStringLiteral("mnuWptUpload")))
        m_window.mnuWUpload_Click();
    else if (m_window.isControlEnabled(QStringLiteral("mnuTrkUpload")))
        m_window.mnuTUpload_Click();
    else
        return fail(QuietExit::Failed, QStringLiteral("the GPS cannot take data now"),
                    kUploadError);
    if (!waitForTransfer())
        return fail(QuietExit::Failed, QString(), kUploadError);
    m_window.hideQuietStatus();
    m_result = true;
    // A transfer that succeeded only in part, or rows the file could not give, make the exit
    // Partial while the result stays true.
    if (transferFailedPartly() || refusedRows) {
        m_exit = QuietExit::Partial;
        m_window.Set_Msg(kUploadError);
        report(kUploadError + QStringLiteral(": only part of the data was sent"));
        return true;
    }
    m_window.Set_Msg(QStringLiteral("Data uploaded to GPS successfully"));
    return true;
}

bool QuietDriver::Quiet_RealTime_Start(const QString& timeTolerance,
                                       const QString& distanceTolerance, const QString& fileName,
                                       const QString& projectionCode) {
    // A numeric tolerance turns its check on and stores the value. "30" stores toltimechk 1 and
    // toltimeval 30; "x" stores toltimechk 0 and leaves the stored value as it was.
    auto storeTolerance = [](const char* check, const char* value, const QString& text) {
        const bool numeric = text::isNumeric(text);
        Settings::set("realtime", QString::fromLatin1(check),
                      numeric ? QStringLiteral("1") : QStringLiteral("0"));
        if (numeric)
            Settings::set("realtime", QString::fromLatin1(value), text);
    };
    storeTolerance("toltimechk", "toltimeval", timeTolerance);
    storeTolerance("toldistchk", "toldistval", distanceTolerance);
    applyProjectionCode(projectionCode);

    realtime::RealTimeTracking& tracking = m_window.realTime().tracking();
    // Tracking starts before the log is opened, so a failed open must stop it again below.
    tracking.mnuStartRealTime_Click();
    realtime::RealTimeLog& log = tracking.log();
    // An existing file is opened as it is; a missing one is created.
    const bool create = !QFileInfo::exists(fileName);
    QString failure;
    if (!log.Load_Shapefile(fileName, QStringLiteral("point"), create))
        failure = QStringLiteral("Could not open Shapefile");
    else if (!log.Load_DBase(fileName, create) ||
             !log.attachLayer(realtime::DataType::Point, fileName))
        failure = QStringLiteral("Could not open DBF");
    if (!failure.isEmpty()) {
        tracking.mnuStopRealTime_Click();
        m_exit = QuietExit::Failed;
        m_result = false;
        // Carriage returns in the error text are turned into spaces, so the report stays a single
        // line.
        report(realtime::errorText(555, QStringLiteral("frmRealTime.cmdLoad"), failure)
                   .replace(QLatin1Char('\r'), QLatin1Char(' ')));
        return false;
    }
    // The log is set to point data before its controls are updated and the window, if open, is
    // refreshed.
    log.selectDataType(realtime::DataType::Point);
    log.setCommandControls(realtime::LogCommand::Start, false);
    if (frmRealTime* window = m_window.realTime().window())
        window->refresh();
    m_window.Set_Msg(QStringLiteral("Logging real time points to ") + fileName);
    m_window.hideQuietStatus();
    m_result = false; // the task runs on; the caller hears no success
    return true;
}

} // namespace trekora
