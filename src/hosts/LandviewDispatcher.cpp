/*
 * Decodes each message Landview sends, runs the matching action through the host and the bridge,
 * and answers where an answer is due. FromDDE_Change is the entry point: it parses the text, runs
 * it, and turns exceptions into an error box whose title carries the step reached. Layer commands
 * share m_layer: the layer dialog fills it, then saving, appending or loading act on that path.
 * Replies the dispatcher builds itself reuse the bridge's current message number, except in
 * LV_SendCurrentPosition and LV_SaveTempShapefile, which raise it first.
 */
#include "hosts/LandviewDispatcher.h"

#include "hosts/LandviewFiles.h"
#include "hosts/MeasureShapefile.h"
#include "io/FieldMapping.h"
#include "io/FileImport.h"
#include "io/IoContext.h"
#include "io/ShapefileExport.h"
#include "io/TextFile.h"
#include "shapes/ShapeError.h"
#include "table/GpsTable.h"

#include <exception>

namespace trekora::hosts {

namespace {

// Where a run-time error happened in "ROP" (0 in every other command).
constexpr int kStepBeforeHide = 100;
// 101 is set once the window is hidden, so an error while reading the layer list or showing the
// dialog reports 101.
constexpr int kStepBeforeDialog = 101;
constexpr int kStepAfterDialog = 105;
constexpr int kStepAfterLoad = 106;

} // namespace

LandviewDispatcher::LandviewDispatcher(LandviewBridge& landview, BridgeHost& host)
    : m_landview(landview), m_host(host) {}

void LandviewDispatcher::FromDDE_Change(const QString& text) {
    const LandviewMessage message = parseLandviewMessage(text);
    // Ignored messages are dropped before any work, so they get neither a reply nor an error box.
    if (message.command == LandviewCommand::Ignored)
        return;
    int step = 0;
    bool result = true;
    try {
        // step is passed by reference, so a throw still leaves the last step written for the box
        // title.
        result = run(message, step);
    } catch (const std::exception&) {
        m_host.tell(QStringLiteral("Trekora Error with message from DDE: ") + message.name,
                    QStringLiteral("Communication Error: ") + QString::number(step), Buttons::Ok,
                    Icon::Critical);
        // The window is shown again in case the error struck while it was hidden for the layer
        // dialog.
        m_host.setMainWindowVisible(true);
        return;
    }
    // Only Upload and Download can yield false. The negative reply is sent only when Landview is
    // still there, and no not-found box is shown.
    if (!result && m_landview.LV_Exists(false)) {
        m_landview.poke(QStringLiteral("RESPONSE,False"));
        m_host.letEventsRun();
    }
}

bool LandviewDispatcher::run(const LandviewMessage& message, int& step) {
    switch (message.command) {
    case LandviewCommand::Ignored:
    case LandviewCommand::Unknown:
        return true;
    case LandviewCommand::End:
        // The normal exit: the port is closed and open logging layers are
        // saved, where the classic program simply stopped.
        m_host.runCommand(HostCommand::Exit);
        return true;
    case LandviewCommand::SendPosition:
        LV_SendCurrentPosition();
        return true;
    case LandviewCommand::LoadCurrent:
    case LandviewCommand::LoadList:
    case LandviewCommand::LoadMeasure:
        LV_LoadTempFile();
        return true;
    case LandviewCommand::SaveMeasure:
        LV_SaveTempShapefile(message.word(2), message.word(3));
        return true;
    case LandviewCommand::SaveLayerOpen:
        saveLayerOpen(step);
        return true;
    case LandviewCommand::AppendLayer:
        appendLayer();
        return true;
    case LandviewCommand::LoadLayerOpen:
        loadLayerOpen(step);
        return true;
    case LandviewCommand::WaypointsToLayer:
        downloadToLayer(HostCommand::WaypointDownload);
        return true;
    case LandviewCommand::TrackToLayer:
        downloadToLayer(HostCommand::TrackDownload);
        return true;
    case LandviewCommand::Upload:
        // Word 3 of the message is not passed on for uploads.
        return m_host.quietUpload(message.word(2), message.word(4), message.word(5));
    case LandviewCommand::Download:
        return m_host.quietDownload(message.word(2), message.word(3), message.word(4),
                                    message.word(5));
    case LandviewCommand::StartRealTime:
        m_host.setMinimizeMode();
        m_host.runCommand(HostCommand::StartRealTime);
        return true;
    case LandviewCommand::StopRealTime:
        m_host.runCommand(HostCommand::StopRealTime);
        return true;
    }
    return true;
}

void LandviewDispatcher::downloadToLayer(HostCommand download) {
    if (!m_host.commandEnabled(download))
        return;
    m_host.runCommand(download);
    m_landview.saveLayer();
}

void LandviewDispatcher::LV_SendCurrentPosition() {
    // Raises the message number; whether Landview is present is not checked, and poke's result is
    // ignored.
    m_landview.LV_Connect();
    const PositionCaptions position = m_host.currentPosition();
    QString epe = position.epe;
    if (position.feet)
        epe = QString::number(epe.toDouble() / 3.2808, 'g', 15);
    // Longitude comes before latitude in this message.
    m_landview.poke(QStringLiteral("TCL") + m_landview.n() + QLatin1Char(',') + position.longitude +
                    QLatin1Char(',') + position.latitude + QStringLiteral(",80,") + epe +
                    QStringLiteral(",0,false"));
    m_host.letEventsRun();
}

void LandviewDispatcher::LV_LoadTempFile() {
    const QString path = m_landview.tempFile();
    // Landview wrote the file: its fields are taken as named, not asked for.
    AcceptingFieldChooser chooser;
    IoContext& shared = m_host.io();
    // A private context shares the table and projection settings with the host but swaps in the
    // accepting chooser, so fields are taken as named while loading.
    IoContext io{shared.table, chooser, shared.projectTable, shared.writePrj, {}};
    io.unprojectShapefile = shared.unprojectShapefile;
    // An empty exchange folder counts as a failed load, and nothing is opened.
    const bool loaded = !m_landview.LV_TheTempFolder().isEmpty() && Open_Textfile(io, path);
    // The host is told the table changed after failed loads too.
    m_host.tableChanged();
    if (!loaded)
        m_host.tell(QStringLiteral("Errors encountered when loading ") + path, QString());
}

void LandviewDispatcher::LV_SaveTempShapefile(const QString& shapeWord, const QString& ignored) {
    // Stale TmpShapeFile shapefiles in the folder are deleted inside this call.
    QString path = LV_GetTemporaryShapeFileName(m_landview.LV_TheTempFolder());
    if (path.isEmpty()) {
        m_host.tell(QStringLiteral("Could not write temporary file"), QString());
        return;
    }
    const GpsTable& table = m_host.io().table;
    if (landviewColumn(table, QStringLiteral("lat")) < 0 ||
        landviewColumn(table, QStringLiteral("long")) < 0) {
        m_host.tell(QStringLiteral("Could not find proper fields (lat,long)"), QString());
        return;
    }
    // Only "line" and "polygon" need new_seg; any other shape word passes with lat and long alone.
    if ((shapeWord == QLatin1String("line") || shapeWord == QLatin1String("polygon")) &&
        landviewColumn(table, QStringLiteral("new_seg")) < 0) {
        m_host.tell(QStringLiteral("Could not find proper field (new_seg)"), QString());
        return;
    }
    m_host.setBusy(true);
    int records = 0;
    try {
        records = writeMeasureShapefile(table, shapeWord, path,
                                        [this](const QString& text) { m_host.setMessage(text); });
    } catch (const ShapeError& error) {
        m_host.setBusy(false);
        // The half-written shapefile is removed before the error is shown, and nothing is sent to
        // Landview.
        KillShapeFile(path);
        m_host.tell(QStringLiteral("Error # %1 was generated by %2\r%3")
                        .arg(error.number())
                        .arg(error.source(), error.description()),
                    QStringLiteral("Error"), Buttons::Ok, Icon::Critical);
        return;
    }
    m_host.setMessage(QString());
    // LV_CreateDbaseFile rewrites path to the .dbf name, so the shapefile's own path is kept here
    // for removal.
    const QString shapePath = path;
    // The count is clamped to the qint16 range, so 40000 records give a table of 32767 IDs. A
    // failed table removes the shapefile, but the SMT message below is still sent.
    if (!LV_CreateDbaseFile(path, qint16(qMin(records, 32767)), ignored))
        KillShapeFile(shapePath);
    // Zero shapes only warns; Landview is still sent the file name.
    if (records == 0)
        m_host.tell(QStringLiteral("No valid shapes created in shapefile"), QString(), Buttons::Ok,
                    Icon::Warning);
    m_host.setBusy(false);
    m_landview.LV_Connect();
    // By now path ends in ".dbf" rather than ".shp".
    m_landview.poke(QStringLiteral("SMT") + m_landview.n() + QLatin1Char(',') + path);
}

void LandviewDispatcher::chooseLayer(int& step) {
    // The step is written before each part that may throw, so an exception reports where it
    // happened.
    step = kStepBeforeHide;
    m_host.setMainWindowVisible(false);
    step = kStepBeforeDialog;
    const QList<LandviewLayer> layers = readLayerList(m_landview.layerFile());
    QStringList names;
    for (const LandviewLayer& layer : layers)
        names << layer.name;
    const std::optional<int> chosen = m_host.chooseLayer(names);
    // The choice is cleared first. A cancelled dialog or an out-of-range index leaves an empty
    // path, which callers treat as nothing to do.
    m_layer = {};
    if (chosen && *chosen >= 0 && *chosen < layers.size())
        m_layer = {layers.at(*chosen).path, QString::number(*chosen)};
    m_host.letEventsRun();
    step = kStepAfterDialog;
    m_host.setMainWindowVisible(true);
}

void LandviewDispatcher::saveLayerOpen(int& step) {
    chooseLayer(step);
    // Back to 0, so errors while saving are not reported as dialog steps.
    step = 0;
    if (m_layer.path.isEmpty())
        return;
    const QString n = m_landview.n();
    // DONE is the reply for Cancel and for a save dialog that writes nothing.
    QString reply = QStringLiteral("DONE") + n;
    Answer answer = Answer::No;
    // Without an existing file the answer stays No, and the save dialog follows directly.
    if (LV_FileExists(m_layer.path))
        answer = m_host.tell(
            QStringLiteral("Answer YES to to Append or NO to Create a New File: ") + m_layer.path,
            QStringLiteral("Save to Landview Overlay"), Buttons::YesNoCancel, Icon::Question);
    if (answer == Answer::Yes) {
        // Yes writes nothing here; only the APL reply is sent, and appending is done by
        // appendLayer.
        reply = QStringLiteral("APL") + n + QLatin1Char(',') + m_layer.path + QLatin1Char(',') +
                m_layer.index + QStringLiteral(",Shape file appended to");
    } else if (answer == Answer::No) {
        const QString written = Save_ShapefileDialog(m_host.io());
        if (!written.isEmpty())
            reply = QStringLiteral("REF") + n + QLatin1Char(',') + written + QLatin1Char(',') +
                    m_layer.index + QStringLiteral(",NEW, GPS Shapefile written");
    }
    // With Landview gone, the not-found box is shown and no reply is sent.
    if (m_landview.LV_Exists(true))
        m_landview.poke(reply);
}

void LandviewDispatcher::appendLayer() {
    // Uses the path from the last layer dialog. The type is looked up before the empty-path check.
    const QString type = get_ShapeFileType(m_layer.path);
    const bool ok =
        !m_layer.path.isEmpty() && Save_Shapefile(m_host.io(), type, true, m_layer.path, true);
    // UAF reports success and STP failure, both with the current message number.
    m_landview.poke((ok ? QStringLiteral("UAF") : QStringLiteral("STP")) + m_landview.n());
}

void LandviewDispatcher::loadLayerOpen(int& step) {
    chooseLayer(step);
    // Unlike saveLayerOpen, step keeps the dialog's last value here until a load succeeds.
    if (m_layer.path.isEmpty())
        return;
    if (LV_FileExists(m_layer.path)) {
        Open_Shapefile(m_host.io(), m_layer.path);
        m_host.tableChanged();
        step = kStepAfterLoad;
        return;
    }
    // A ':' as second character marks a drive path such as "D:\maps\x.shp", and a missing one is
    // reported as not found. Other paths are taken as layers that are not shapefiles.
    if (m_layer.path.size() > 1 && m_layer.path.at(1) == QLatin1Char(':'))
        m_host.tell(QStringLiteral("File not found: ") + m_layer.path,
                    QStringLiteral("Landview Layer Did Not Load"), Buttons::Ok, Icon::Critical);
    else
        m_host.tell(QStringLiteral("Sorry, cannot load this layer. Only works for shapefiles."),
                    QStringLiteral("User data required"), Buttons::Ok, Icon::Information);
}

} // namespace trekora::hosts
