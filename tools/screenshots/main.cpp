// trekora-screenshots: the manual's pictures, taken from the running program.
//
// Starts the main window against the simulated receiver (its demo data) on
// whatever platform Qt is given (offscreen by default), opens every window
// and dialog the manual shows, and writes each as a PNG into the folder on
// the command line (data/manual/images by default). Settings go to a scratch
// file, so the user's own are never read or changed.
#include "ManualShots.h"

#include "app/GpsTableView.h"
#include "app/MapWindowLink.h"
#include "app/RealTimeController.h"
#include "app/ReceiverViews.h"
#include "app/frmAbout.h"
#include "app/frmCalculateCEP.h"
#include "app/frmDataFrameUnits.h"
#include "app/frmFields.h"
#include "app/frmHelp.h"
#include "app/frmHotlinking.h"
#include "app/frmImage.h"
#include "app/frmInfo.h"
#include "app/frmLandviewLayerSelection.h"
#include "app/frmMain.h"
#include "app/frmMap.h"
#include "app/frmNMEAViewer.h"
#include "app/frmProperties.h"
#include "app/frmQuietStatus.h"
#include "app/frmRealTime.h"
#include "app/frmShape.h"
#include "app/frmSplash.h"
#include "app/frmTimeCalibrate.h"
#include "app/frmWptSelect.h"
#include "core/AppPaths.h"
#include "core/ScriptedInteraction.h"
#include "core/Settings.h"
#include "gps/ReceiverSession.h"
#include "io/FieldMapping.h"
#include "sim/NmeaSentences.h"
#include "sim/PositionWalk.h"
#include "sim/SimulatedReceiver.h"
#include "table/GpsTable.h"
#include "tools/HotlinkMatch.h"
#include "tools/HotlinkTime.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <functional>
#include <memory>

using namespace trekora;

namespace {

// Lets events run until `done` holds or `ms` have passed.
bool waitFor(const std::function<bool()>& done, int ms) {
    // Events run in slices of at most 50 ms between checks; processEvents leaves DeferredDelete
    // events alone, so they are sent here to make deleteLater'd windows really go. done is checked
    // first, so it returns true at once if it already holds.
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void settle(int ms = 150) {
    // The condition never holds, so this always runs events for the whole ms and ignores the
    // result.
    waitFor([] { return false; }, ms);
}

QString text(std::string_view view) {
    // A string_view need not end in a null, so the size is passed along with the data.
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// A linear search of kShots; an unlisted file and a shot with no title both give an empty string,
// which makes take skip the title check.
QString listedTitle(const QString& file) {
    for (const manual::Shot& shot : manual::kShots)
        if (text(shot.file) == file)
            return text(shot.title);
    return {};
}

// Collects the names it has written and a message for each failure; the session calls take once
// per picture, and complete, called once at the end, checks them against kShots.
class Camera {
public:
    explicit Camera(QString folder) : m_folder(std::move(folder)) {}

    // Lays `widget` out, shows it and writes what it shows as FILE.png.
    void take(std::string_view file, QWidget* widget) {
        const QString name = QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
        if (!widget) {
            fail(name, QStringLiteral("the window is not there"));
            return;
        }
        widget->show();
        widget->raise();
        settle();
        // The manual names the window by the title the list gives.
        const QString title = listedTitle(name);
        // Comparing only the start lets a window whose title runs on past the listed one pass.
        if (!title.isEmpty() && !widget->windowTitle().startsWith(title)) {
            fail(name, QStringLiteral("the window is called \"%1\", the list says \"%2\"")
                           .arg(widget->windowTitle(), title));
            return;
        }
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        // Each picture is written whole beside the old one, then renamed over it.
        const QImage picture = widget->grab().toImage();
        const QString part = path + QStringLiteral(".part");
        // The picture goes to a ".part" file first; any failed step (a null image, save, removing
        // the old file, rename) removes that part file and records a failure, so a half-written
        // PNG never stands under the real name.
        if (picture.isNull() || !picture.save(part, "PNG") ||
            (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(part, path)) {
            QFile::remove(part);
            fail(name, QStringLiteral("could not write ") + path);
            return;
        }
        m_taken.insert(name);
        // Each written path goes to standard output, one per line, while failures wait for
        // complete.
        QTextStream(stdout) << path << '\n';
    }

    void fail(const QString& name, const QString& why) {
        m_failures << name + QStringLiteral(": ") + why;
    }

    // Every picture of the list taken, none failed.
    bool complete() {
        for (const manual::Shot& shot : manual::kShots) {
            const QString name =
                QString::fromUtf8(shot.file.data(), static_cast<qsizetype>(shot.file.size()));
            // A shot not taken gets a "not taken" entry unless the joined failures already start
            // with its name; every failure then goes to standard error and the result is true only
            // with none.
            if (!m_taken.contains(name) && !m_failures.join('\n').startsWith(name))
                m_failures << name + QStringLiteral(": not taken");
        }
        for (const QString& f : m_failures)
            QTextStream(stderr) << "trekora-screenshots: " << f << '\n';
        return m_failures.isEmpty();
    }

private:
    QString m_folder;
    QSet<QString> m_taken;
    QStringList m_failures;
};

// A menu of the bar, opened as the user opens it.
QWidget* openedMenu(frmMain& window, QMenu* menu) {
    // The menu pops up at the main window's top-left corner in screen coordinates and gets time to
    // show before take grabs it.
    menu->popup(window.mapToGlobal(QPoint(0, 0)));
    settle();
    return menu;
}

// Photographs taken on the walk: each carries, in its EXIF recording time,
// the time of one track point, as a camera beside the receiver would.
void writePhotos(const QString& folder, const QList<QDateTime>& times) {
    QDir().mkpath(folder);
    const QColor colours[] = {QColor(70, 120, 60), QColor(90, 110, 150), QColor(150, 120, 70)};
    for (int n = 0; n < times.size(); ++n) {
        QImage photo(320, 240, QImage::Format_RGB32);
        // The three colours cycle, and arg(n + 1, 4, 10, '0') pads the number: the first photo is
        // IMG_0001.jpg.
        photo.fill(colours[n % 3]);
        QPainter painter(&photo);
        painter.setPen(Qt::white);
        painter.drawText(photo.rect(), Qt::AlignCenter, QStringLiteral("IMG_%1").arg(n + 1));
        painter.end();
        const QString path =
            QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(n + 1, 4, 10, QChar('0')));
        if (!photo.save(path, "JPEG"))
            continue;
        try {
            // The exiv2 library reads the saved file's metadata, sets DateTimeOriginal in EXIF's
            // "yyyy:MM:dd HH:mm:ss" form and writes it back; a photo that could not be saved is
            // skipped.
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            Exiv2::ExifData exif = image->exifData();
            exif["Exif.Photo.DateTimeOriginal"] =
                times[n].toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
            image->setExifData(exif);
            image->writeMetadata();
        } catch (const std::exception&) {
            // A photo without a time still shows in the list.
        }
    }
}

// The times of a few of the table's records, a little after each.
QList<QDateTime> recordTimes(const GpsTable& table, std::initializer_list<int> rows) {
    QList<QDateTime> times;
    for (int row : rows) {
        // Rows whose time text is missing or unreadable are skipped, so the list can be shorter
        // than rows; each time is 7 s after its record, in UTC.
        const std::optional<QString> text = tools::RecordTimeText(table, row);
        const std::optional<tools::TimeStamp> t = text ? tools::RecordTime(*text) : std::nullopt;
        if (t)
            times << QDateTime::fromSecsSinceEpoch(t->wall + 7, QTimeZone::utc());
    }
    return times;
}

// Live sentences as a unit in NMEA mode sends them, for the viewer.
void feedSentences(ReceiverViews& views, const sim::SimData& data) {
    // Six one-second epochs from a fixed start; the walk is sampled, then advanced by a second,
    // and each line is trimmed of its line ending before the viewer gets it.
    sim::PositionWalk walk = sim::PositionWalk::fromData(data);
    const QDateTime start(QDate(2026, 6, 14), QTime(15, 20, 0), QTimeZone::utc());
    for (int second = 0; second < 6; ++second) {
        const sim::WalkSample sample = walk.sample(start.addSecs(second));
        for (const QByteArray& line : sim::NmeaSentences::epoch(sample, true, false))
            views.feedSentence(QString::fromLatin1(line).trimmed());
        walk.advance(1);
    }
}

// EPSG code of the NAD83 / UTM zone holding the data's first waypoint.
QString utmZoneCode(const sim::SimData& data) {
    const double longitude = data.waypoints.isEmpty() ? -93.0 : data.waypoints.first().longitude;
    // Worked with the default: (-93 + 180) / 6 = 14.5, floor 14, plus 1 is zone 15, giving
    // "26915"; zones are clamped to 1–23.
    const int zone = std::clamp(static_cast<int>(std::floor((longitude + 180.0) / 6.0)) + 1, 1, 23);
    return QString::number(26900 + zone);
}

// Owns the simulated receiver and main window; main calls start, then run only if start succeeded,
// then stop, and m_ui answers the program's questions meanwhile.
class Session {
public:
    Session(Camera& camera, const QString& scratch) : m_camera(camera), m_scratch(scratch) {}

    bool start() {
        // The receiver is started on port 1 and the port and projection settings are written
        // before frmMain is created, so the window starts against them.
        m_data = sim::SimData::demo();
        m_sim = std::make_unique<sim::SimulatedReceiver>(sim::SimConfig{}, m_data);
        QString error;
        if (!m_sim->start(&error)) {
            QTextStream(stderr) << "trekora-screenshots: the simulated receiver did not start: "
                                << error << '\n';
            return false;
        }
        m_sim->assignToPort(1);
        Settings::set("port", "port", "1");
        // The pictures show projected coordinates that make sense: the NAD83
        // UTM zone of the demo data.
        Settings::set("proj", "proj", utmZoneCode(m_data));
        m_window = std::make_unique<frmMain>(StartOptions{{}, false});
        // Links are handed to an opener that opens nothing and returns false.
        m_window->setUrlOpener([](const QUrl&) { return false; });
        m_window->Form_Load();
        m_window->show();
        // The main window counts as ready only once its second status panel reads "Connected",
        // within 20 s.
        if (!waitFor([this] { return m_window->statusPanel(1) == QLatin1String("Connected"); },
                     20000)) {
            QTextStream(stderr) << "trekora-screenshots: the simulated receiver did not answer\n";
            return false;
        }
        return true;
    }

    void run() {
        frmMain& w = *m_window;
        // Taken before any download, while the table is still hidden.
        m_camera.take("main-window-empty", &w);
        shootMenus();
        shootDialogs();

        w.mnuWDownload_Click();
        waitIdle();
        // cmdAdvanced_Click shows the table when the download left it hidden; the window is
        // resized and the columns fitted only after it shows.
        if (!w.tableShown())
            w.cmdAdvanced_Click();
        // The table shown, the window can be made wide enough for its columns.
        w.resize(960, 560);
        w.mnuColumnsAutoFit_Click();
        // Row 3 is selected so the picture shows a selection.
        w.tableView().selectRow(3);
        m_camera.take("main-window", &w);

        // These follow the waypoint download: properties, CEP and the map use the downloaded data,
        // shootPhotos then downloads the track, and real time runs last.
        shootProperties();
        shootCep();
        shootMap();
        shootPhotos();
        shootReceiverViews();
        shootRealTime();
    }

    void stop() {
        // The window goes first, before the receiver it talks to.
        m_window.reset();
        m_sim.reset();
    }

private:
    void waitIdle() {
        // Waits up to 30 s for no transfer to be busy, then 300 ms for the views to redraw.
        waitFor([this] { return !m_window->session().transferBusy(); }, 30000);
        settle(300);
    }

    void shootMenus() {
        const MainMenus& m = m_window->menus();
        const std::pair<std::string_view, QMenu*> menus[] = {
            {"menu-file", m.mnuFile},         {"menu-edit", m.mnuEdit},
            {"menu-gps", m.mnuGPS},           {"menu-waypoint", m.mnuWaypoint},
            {"menu-track", m.mnuTrack},       {"menu-route", m.mnuRoute},
            {"menu-realtime", m.mnuRealTime}, {"menu-help", m.mnuHelp},
        };
        for (const auto& [file, menu] : menus) {
            m_camera.take(file, openedMenu(*m_window, menu));
            // Each menu is closed after its picture so the next popup is not drawn over it.
            menu->hide();
        }
    }

    // Dialogs that do not need the table's contents.
    void shootDialogs() {
        frmMain& w = *m_window;
        auto splash = std::make_unique<frmSplash>();
        m_camera.take("splash", splash.get());
        // The splash screen is destroyed right after its picture.
        splash.reset();

        frmFields& fields = w.fieldsDialog();
        FieldMappingRequest request;
        const QStringList columns = {"NAME",      "NOTE",    "LATITUDE",
                                     "LONGITUDE", "EASTING", "NORTHING"};
        // Every list gets the same six column names, with the sequential-id and today's-date
        // entries prepended to the first two.
        for (auto& items : request.items)
            items = columns;
        request.items[0].prepend(kSequentialId);
        request.items[1].prepend(kTodaysDate);
        request.texts = {QStringLiteral("NAME"),     QStringLiteral("NOTE"),
                         QStringLiteral("LATITUDE"), QStringLiteral("LONGITUDE"),
                         QStringLiteral("EASTING"),  QStringLiteral("NORTHING")};
        fields.load(request);
        m_camera.take("identify-fields", &fields);
        fields.hide();
        m_camera.take("output-shape", &w.shapeDialog());
        w.shapeDialog().hide();

        frmWptSelect picker(w.symbolIcons(), w.d103Symbols(), &w);
        picker.optSort[1]->setChecked(true);
        // The radio button is checked and its click handler called, as a user's click on it would
        // do.
        picker.optSort_Click(1);
        picker.resize(picker.width(), 460);
        m_camera.take("symbol-picker", &picker);
        picker.hide();

        w.mnuGarminInfo_Click();
        m_camera.take("garmin-info", &w.infoWindow());
        w.infoWindow().hide();

        w.mnuAbout_Click();
        // The About dialog is found among the window's children after the menu handler makes it; a
        // null result becomes a failure in take.
        auto* about = w.findChild<frmAbout*>();
        m_camera.take("about", about);
        if (about)
            about->hide();

        w.mnuHelpIndex_Click();
        if (frmHelp* help = w.helpWindow()) {
            help->resize(760, 560);
            m_camera.take("help-window", help);
            help->hide();
        } else {
            // Without a help window, the shot is recorded as failed instead of taken.
            m_camera.fail(QStringLiteral("help-window"), QStringLiteral("the manual is missing"));
        }

        // These dialogs live on the stack and are destroyed when the method returns.
        frmDataFrameUnits units(&w);
        m_camera.take("data-frame-units", &units);
        units.hide();
        frmLandviewLayerSelection layers({QStringLiteral("Counties"), QStringLiteral("Lakes"),
                                          QStringLiteral("Roads"), QStringLiteral("State Parks")},
                                         &w);
        m_camera.take("landview-layers", &layers);
        layers.hide();

        frmQuietStatus quiet;
        quiet.setStatus(QStringLiteral("Downloading Waypoints ..."));
        m_camera.take("quiet-status", &quiet);
        quiet.hide();
    }

    void shootProperties() {
        frmMain& w = *m_window;
        w.Open_Properties(frmProperties::ProjectionTab);
        m_camera.take("properties-projection", &w.properties());
        w.properties().setCurrentTab(frmProperties::WaypointTab);
        m_camera.take("properties-fields", &w.properties());
        w.properties().hide();
    }

    void shootCep() {
        frmMain& w = *m_window;
        // The selection left on row 3 by the main picture is cleared before the CEP window opens.
        w.table().ClearSelection();
        w.mnuCEP_Click();
        if (frmCalculateCEP* cep = w.cepWindow()) {
            cep->optAverage->setChecked(true);
            cep->optAverage_Click();
            // Choosing the average option and calculating gives the window a result to show.
            cep->cmdCalculate_Click();
            m_camera.take("cep", cep);
            cep->hide();
        }
    }

    void shootPhotos() {
        frmMain& w = *m_window;
        // Photos are matched to track points by their times.
        w.mnuTDownload_Click();
        waitIdle();
        const QString photos = QDir(m_scratch).filePath(QStringLiteral("Photos"));
        writePhotos(photos, recordTimes(w.table(), {12, 40, 75, 100}));
        // Track points are 30 s apart: a threshold of 20 s links each photo to one.
        Settings::set("hotlink", "threshold", "0:0:20");
        w.mnuHotlink_Click();
        if (frmHotlinking* hotlink = w.hotlinkWindow()) {
            hotlink->resize(900, 600);
            hotlink->setFolder(photos);
            hotlink->cmdMatch_Click();
            m_camera.take("hotlink", hotlink);
            frmTimeCalibrate* calibrate = hotlink->timeCalibrate();
            calibrate->load(QStringLiteral("0:05:00"), QStringLiteral("0"));
            m_camera.take("time-calibrate", calibrate);
            calibrate->hide();
            hotlink->hide();
        }
    }

    void shootMap() {
        frmMain& w = *m_window;
        const QString layer = QDir(m_scratch).filePath(QStringLiteral("waypoints.shp"));
        // The scripted interaction answers the next file prompt with the scratch shapefile, which
        // the map window then loads as a layer and shows at full extent.
        m_ui.answerFile(layer, 1);
        w.mnuAFile_Click();
        w.mapWindow().open(false);
        frmMap* map = w.mapWindow().window();
        if (!map) {
            m_camera.fail(QStringLiteral("map-window"), QStringLiteral("no Map window"));
            return;
        }
        map->resize(900, 600);
        map->show();
        map->addLayerFile(layer);
        map->mnuFullExtent->trigger();
        m_camera.take("map-window", map);
    }

    void shootReceiverViews() {
        ReceiverViews* views = ReceiverViews::of(*m_window);
        if (!views)
            return;
        views->mnuDDownload_Click();
        // Waits up to 30 s for the screen image window to exist and the fetch to end; a missing
        // window becomes a failure in take.
        waitFor([views] { return views->imageWindow() && !views->fetching(); }, 30000);
        m_camera.take("screen-shot", views->imageWindow());
        if (views->imageWindow())
            views->imageWindow()->hide();

        views->mnuViewNMEA_Click();
        feedSentences(*views, m_data);
        // Buffered sentences are flushed so the picture shows them.
        views->nmeaViewer().flush();
        views->nmeaViewer().resize(760, 520);
        m_camera.take("nmea-viewer", &views->nmeaViewer());
        views->nmeaViewer().hide();
    }

    void shootRealTime() {
        frmMain& w = *m_window;
        Settings::set("realtime", "showgraphics", "1");
        w.menus().mnuStartRT->trigger();
        RealTimeController& rt = w.realTime();
        // Real time, started from its menu action with graphics on, runs until the table holds at
        // least 6 records, or 20 s, before the pictures are taken and it is stopped.
        waitFor([&w] { return w.table().recordCount() >= 6; }, 20000);
        m_camera.take("realtime-window", rt.window());
        if (frmMap* map = w.mapWindow().window())
            m_camera.take("realtime-map", map);
        w.menus().mnuStopRT->trigger();
        settle(300);
    }

public:
    // Public so main can install it with setUserInteraction for the session's lifetime.
    ScriptedInteraction m_ui;

private:
    Camera& m_camera;
    QString m_scratch;
    sim::SimData m_data;
    std::unique_ptr<sim::SimulatedReceiver> m_sim;
    std::unique_ptr<frmMain> m_window;
};

} // namespace

// The whole run takes some 15 seconds.
constexpr int kGiveUpMs = 180000;

// The offscreen platform cannot raise windows or pass size hints on; saying
// so for every window would bury the list of pictures written.
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only messages starting with this text are dropped; every other one is formatted with Qt's
    // pattern and printed to standard error.
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int main(int argc, char** argv) {
    qInstallMessageHandler(quietPlatform);
    // The platform is picked when QApplication is built, so the offscreen default must be set
    // before it, and only when nothing else was given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never talk to a QGIS the user has open while this runs.
    if (qEnvironmentVariableIsEmpty("TREKORA_QGIS_SOCKET"))
        qputenv("TREKORA_QGIS_SOCKET", QByteArray("trekora-qgis-none-") +
                                           QByteArray::number(QCoreApplication::applicationPid()));
    QApplication app(argc, argv);
    // A fixed font and size keep the pictures the same from one system to another.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QStringLiteral("--list"))) {
        for (const manual::Shot& shot : manual::kShots)
            std::printf("%.*s\t%.*s\n", static_cast<int>(shot.file.size()), shot.file.data(),
                        static_cast<int>(shot.shows.size()), shot.shows.data());
        return 0;
    }
    const QString folder =
        arguments.value(0, QStringLiteral(TREKORA_SOURCE_DIR "/data/manual/images"));
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "trekora-screenshots: cannot create " << folder << '\n';
        return 1;
    }

    // The scratch folder and the settings file in it are removed when scratch goes out of scope.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    Settings::useFile(scratch.filePath(QStringLiteral("trekora.ini")));
    AppPaths::setDataDir(QStringLiteral(TREKORA_DATA_DIR));

    // A dialog that shows itself modally, outside the user-interaction
    // channel, would wait for a click forever: name it and give up.
    QTimer watchdog;
    // Fires once after kGiveUpMs; std::_Exit ends the process at once, running no destructors, so
    // a blocked event loop cannot keep it alive.
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        const QWidget* modal = QApplication::activeModalWidget();
        std::fprintf(stderr, "trekora-screenshots: stuck%s%s\n", modal ? " in " : "",
                     modal ? qPrintable(modal->windowTitle()) : "");
        std::_Exit(1);
    });
    watchdog.start(kGiveUpMs);

    Camera camera(folder);
    // The status stays 1 unless the session starts and every picture is taken.
    int status = 1;
    {
        Session session(camera, scratch.path());
        setUserInteraction(&session.m_ui);
        if (session.start()) {
            session.run();
            status = camera.complete() ? 0 : 1;
        }
        // The session is stopped and the interaction pointer cleared before the inner scope
        // destroys the session that owns m_ui.
        session.stop();
        setUserInteraction(nullptr);
    }
    return status;
}
