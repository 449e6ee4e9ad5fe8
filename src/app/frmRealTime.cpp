/*
 * Runs real-time tracking from an always-on-top window: three output data types showing each one's
 * file, count and path, four command buttons for the selected type, time and distance tolerances,
 * and GIS display options. The controls write straight into the options held by the
 * RealTimeTracking passed in. Data-type, command, load and remove clicks go to its log and then
 * through refresh, which redraws the rows and buttons from the log alone. open shows the window
 * and closeWindow ends it, each telling the tracking object. An event filter on the window and all
 * of its children turns the P key into a single-point request.
 */
#include "app/frmRealTime.h"

#include "app/AppVersion.h"
#include "core/TextConventions.h"
#include "core/UserInteraction.h"
#include "realtime/RealTimeTracking.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace trekora {

using realtime::DataType;
using realtime::LayerState;
using realtime::LogCommand;

namespace {

// One tip per command button, in button order: single point, start, pause, stop. The button index
// is also the LogCommand that a click passes on.
const char* const kControlTips[] = {
    "Collect a single point ", "Starts recording data for selected data type",
    "Pauses data recording for active data type", "Stops collection of data for active data type"};
const char* const kCountTips[] = {"Displays Number of Records in Point Layer",
                                  "Displays Number of Records in Line Layer",
                                  "Displays Number of Records in Polygon Layer"};

} // namespace

frmRealTime::frmRealTime(realtime::RealTimeTracking& tracking, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_tracking(tracking) {
    setObjectName(QStringLiteral("frmRealTime"));
    setWindowTitle(QStringLiteral("Real Time Window"));
    // build must run before connectControls, which wires the widgets it creates, and both must
    // precede the filter loop so that every child is reached.
    build();
    connectControls();
    // The window hears the P key before its controls do.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);
}

void frmRealTime::build() {
    auto* layout = new QVBoxLayout(this);

    frmLayers = new QGroupBox(QStringLiteral("Select Output Data Types:"), this);
    auto* layers = new QGridLayout(frmLayers);
    // Row i serves DataType(i), and refresh later shows its count and path only while that type
    // has a file loaded.
    for (int i = 0; i < 3; ++i) {
        optDataType[i] = new QRadioButton(realtime::dataTypeCaption(DataType(i)), frmLayers);
        lblCount[i] = new QLabel(QStringLiteral("0"), frmLayers);
        lblCount[i]->setToolTip(QString::fromLatin1(kCountTips[i]));
        lblPath[i] = new QLabel(frmLayers);
        lblPath[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layers->addWidget(optDataType[i], i, 0);
        layers->addWidget(lblCount[i], i, 1);
        layers->addWidget(lblPath[i], i, 2);
    }
    layers->setColumnStretch(2, 1);
    layout->addWidget(frmLayers);

    auto* buttons = new QHBoxLayout;
    // Icon, tip and button index line up with the LogCommand values cmdControls_Click sends.
    // autoFillBackground lets the colour from setHighlighted show.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogApplyButton, QStyle::SP_MediaPlay,
                                            QStyle::SP_MediaPause, QStyle::SP_MediaStop};
    for (int i = 0; i < 4; ++i) {
        cmdControls[i] = new QPushButton(style()->standardIcon(icons[i]), QString(), this);
        cmdControls[i]->setToolTip(QString::fromLatin1(kControlTips[i]));
        cmdControls[i]->setAutoFillBackground(true);
        buttons->addWidget(cmdControls[i]);
    }
    cmdLoad = new QPushButton(QStringLiteral("Load File"), this);
    cmdLoad->setToolTip(QStringLiteral("Load a new or existing shapefile for data collection"));
    cmdRemove = new QPushButton(QStringLiteral("Remove File"), this);
    cmdRemove->setToolTip(QStringLiteral("Remove shapefile from active data type"));
    buttons->addWidget(cmdLoad);
    buttons->addWidget(cmdRemove);
    layout->addLayout(buttons);

    auto* tolerances = new QGridLayout;
    const char* captions[] = {"Time (sec)", "Distance (m)"};
    const char* checkTips[] = {" Collects points at this interval",
                               "Does not collect another point unless it is this distance from "
                               "the previous point collected"};
    const char* valueTips[] = {"Minimum time between collected points",
                               "Minimum distance between collected points"};
    // Index 0 is time and 1 is distance, matching timeCheck/timeValue and
    // distanceCheck/distanceValue.
    for (int i = 0; i < 2; ++i) {
        chkTolerance[i] = new QCheckBox(QString::fromLatin1(captions[i]), this);
        chkTolerance[i]->setToolTip(QString::fromLatin1(checkTips[i]));
        tbxToleranceValue[i] = new QLineEdit(this);
        tbxToleranceValue[i]->setToolTip(QString::fromLatin1(valueTips[i]));
        tolerances->addWidget(chkTolerance[i], i, 0);
        tolerances->addWidget(tbxToleranceValue[i], i, 1);
    }
    layout->addLayout(tolerances);

    frmGISDisplay = new QGroupBox(QStringLiteral("GIS Display:"), this);
    auto* display = new QGridLayout(frmGISDisplay);
    chkGISDisplay = new QCheckBox(QStringLiteral("Show Graphics"), frmGISDisplay);
    chkGISDisplay->setToolTip(QStringLiteral("Show graphic trail of real-time points"));
    chkPan = new QCheckBox(QStringLiteral("Pan Window (%)"), frmGISDisplay);
    tbxPanWindow = new QLineEdit(frmGISDisplay);
    tbxPanWindow->setToolTip(QStringLiteral("Valid range is 25-100"));
    chkTrackUp = new QCheckBox(QStringLiteral("Track Up"), frmGISDisplay);
    chkTrackUp->setToolTip(
        QStringLiteral("Determines if Track is Up on your Map.  If unchecked, North is up."));
    display->addWidget(chkGISDisplay, 0, 0);
    display->addWidget(chkTrackUp, 0, 1);
    display->addWidget(chkPan, 1, 0);
    display->addWidget(tbxPanWindow, 1, 1);
    // Stays disabled until enableGisDisplay reports a GIS.
    frmGISDisplay->setEnabled(false);
    layout->addWidget(frmGISDisplay);

    auto* projected = new QHBoxLayout;
    lblProjX = new QLabel(this);
    lblProjY = new QLabel(this);
    projected->addWidget(new QLabel(QStringLiteral("ProjX:"), this));
    projected->addWidget(lblProjX, 1);
    projected->addWidget(new QLabel(QStringLiteral("ProjY:"), this));
    projected->addWidget(lblProjY, 1);
    layout->addLayout(projected);

    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setToolTip(QStringLiteral("Stop real-time tracking and close this window"));
    layout->addWidget(cmdExit, 0, Qt::AlignRight);
}

void frmRealTime::connectControls() {
    for (int i = 0; i < 3; ++i)
        connect(optDataType[i], &QRadioButton::clicked, this, [this, i] { optDataType_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(cmdControls[i], &QPushButton::clicked, this, [this, i] { cmdControls_Click(i); });
    connect(cmdLoad, &QPushButton::clicked, this, &frmRealTime::cmdLoad_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmRealTime::cmdRemove_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    // The lambdas hold a reference to the options inside m_tracking, so each toggle or edit
    // changes the tracking options at once, with no apply step.
    realtime::RealTimeOptions& o = m_tracking.options();
    for (int i = 0; i < 2; ++i) {
        connect(chkTolerance[i], &QCheckBox::toggled, this, [this, i, &o](bool on) {
            (i == 0 ? o.timeCheck : o.distanceCheck) = on;
            tbxToleranceValue[i]->setEnabled(on);
        });
        connect(tbxToleranceValue[i], &QLineEdit::textChanged, this,
                [this, i] { toleranceEdited(i); });
    }
    connect(chkGISDisplay, &QCheckBox::toggled, this, [&o](bool on) { o.showGraphics = on; });
    connect(chkPan, &QCheckBox::toggled, this, [&o](bool on) { o.panCheck = on; });
    connect(chkTrackUp, &QCheckBox::toggled, this, [&o](bool on) { o.trackUp = on; });
    // The pan text is stored as typed on each change. When editing ends it is replaced by the
    // clamped value, and that setText fires textChanged again, which stores the clamped text.
    connect(tbxPanWindow, &QLineEdit::textChanged, this,
            [&o](const QString& t) { o.panValue = t; });
    connect(tbxPanWindow, &QLineEdit::editingFinished, this, [this] {
        tbxPanWindow->setText(realtime::RealTimeOptions::clampedPanValue(tbxPanWindow->text()));
    });
}

// Rejects a non-numeric tolerance typed by the user. After the message the box is set to "1",
// which re-enters here with a number and stores it. While showOptions fills the boxes the check is
// skipped, so a stored value goes back in unchanged.
void frmRealTime::toleranceEdited(int index) {
    QLineEdit* box = tbxToleranceValue[index];
    if (!m_showingOptions && !text::isNumeric(box->text())) {
        userInteraction().message(QStringLiteral("Value must be a number"),
                                  QString::fromLatin1(kAppTitle));
        box->setText(QStringLiteral("1")); // runs this again, with a number
        return;
    }
    (index == 0 ? m_tracking.options().timeValue : m_tracking.options().distanceValue) =
        box->text();
}

// --- opening and closing --------------------------------------------------------------

void frmRealTime::open(bool minimised) {
    // Tells tracking first, then loads the options into the controls, clears the projected
    // coordinates and selects the first data type, so the log and buttons start from a known
    // selection.
    m_tracking.windowOpened();
    m_open = true;
    showOptions();
    lblProjX->clear();
    lblProjY->clear();
    optDataType[0]->setChecked(true);
    optDataType_Click(0);
    if (minimised)
        showMinimized();
    else
        show();
}

void frmRealTime::showOptions() {
    // The options are copied first because each setter below fires a signal that writes into the
    // live options. Writing the copy back at the end leaves them exactly as they were read.
    const realtime::RealTimeOptions o = m_tracking.options();
    m_showingOptions = true;
    chkTolerance[0]->setChecked(o.timeCheck);
    chkTolerance[1]->setChecked(o.distanceCheck);
    tbxToleranceValue[0]->setText(o.timeValue);
    tbxToleranceValue[1]->setText(o.distanceValue);
    tbxToleranceValue[0]->setEnabled(o.timeCheck);
    tbxToleranceValue[1]->setEnabled(o.distanceCheck);
    chkGISDisplay->setChecked(o.showGraphics);
    chkPan->setChecked(o.panCheck);
    tbxPanWindow->setText(o.panValue);
    chkTrackUp->setChecked(o.trackUp);
    m_tracking.options() = o;
    m_showingOptions = false;
}

void frmRealTime::closeWindow() {
    // m_open makes repeated closes harmless: the Exit button, the close box and direct calls reach
    // windowClosing once per open.
    if (!m_open)
        return;
    m_open = false;
    hide();
    m_tracking.windowClosing();
}

void frmRealTime::closeEvent(QCloseEvent* event) {
    closeWindow();
    event->accept();
}

bool frmRealTime::eventFilter(QObject* watched, QEvent* event) {
    // P requests a point only while the single-point button is shown and enabled, that is, while a
    // loaded Point layer is selected. The event is passed on, not consumed.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_P &&
        cmdControls[0]->isVisible() && cmdControls[0]->isEnabled())
        m_tracking.log().requestSinglePointByKey();
    return QWidget::eventFilter(watched, event);
}

// --- what the intakes write -----------------------------------------------------------

void frmRealTime::showProjected(const QString& x, const QString& y) {
    lblProjX->setText(x);
    lblProjY->setText(y);
}

void frmRealTime::enableGisDisplay(bool gisPresent, bool trackUpAvailable) {
    frmGISDisplay->setEnabled(gisPresent);
    chkTrackUp->setEnabled(trackUpAvailable);
}

// --- layers and commands --------------------------------------------------------------

void frmRealTime::setHighlighted(QPushButton* button, bool highlighted) {
    // Marks a button by setting its Button colour to the window's Highlight colour. Unmarking puts
    // the window's own Button colour back.
    QPalette p = button->palette();
    p.setColor(QPalette::Button,
               palette().color(highlighted ? QPalette::Highlight : QPalette::Button));
    button->setPalette(p);
}

void frmRealTime::refresh() {
    // Redraws everything from the log, so it can follow any change. Count and path show only for
    // loaded types, and the selected type's radio is bold.
    const realtime::RealTimeLog& log = m_tracking.log();
    for (int i = 0; i < 3; ++i) {
        const DataType type = DataType(i);
        lblPath[i]->setText(log.path(type));
        lblPath[i]->setVisible(log.loaded(type));
        lblCount[i]->setText(QString::number(log.count(type)));
        lblCount[i]->setVisible(log.loaded(type));
        QFont f = optDataType[i]->font();
        f.setBold(type == log.selected());
        optDataType[i]->setFont(f);
    }
    const DataType selected = log.selected();
    const bool loaded = log.loaded(selected);
    // The highlighted button index is the selected layer's state cast to int, Stopped when there
    // is none, or the Stop command when nothing is loaded. Button order must therefore match both
    // LayerState and LogCommand.
    const int highlighted =
        loaded ? int(log.state(selected).value_or(LayerState::Stopped)) : int(LogCommand::Stop);
    for (int i = 0; i < 4; ++i) {
        cmdControls[i]->setEnabled(loaded);
        setHighlighted(cmdControls[i], i == highlighted);
    }
    cmdRemove->setEnabled(loaded);
    // Only Point has the single-point button; hiding it also switches off the P key in
    // eventFilter.
    cmdControls[0]->setVisible(selected == DataType::Point);
}

void frmRealTime::optDataType_Click(int index) {
    m_tracking.log().selectDataType(DataType(index));
    refresh();
}

void frmRealTime::cmdControls_Click(int index) {
    m_tracking.log().setCommandControls(LogCommand(index), true);
    refresh();
}

void frmRealTime::cmdLoad_Click() {
    const auto [path, create] = get_UserFilename();
    // An empty path means the user cancelled, either at the file dialog or at the append question.
    if (path.isEmpty())
        return;
    m_tracking.log().loadFile(m_tracking.log().selected(), path, create);
    refresh();
}

void frmRealTime::cmdRemove_Click() {
    m_tracking.log().removeFile();
    refresh();
}

// Returns the path and whether to create the file. A new file, or an existing one with No
// (overwrite), gives true. Yes (append) gives false, and Cancel gives an empty path with false.
std::pair<QString, bool> frmRealTime::get_UserFilename() {
    FileRequest request;
    request.filter = QStringLiteral("ArcView Shapefile (Projected) (*.shp)|*.shp");
    request.filterIndex = 1;
    request.directory = QDir::currentPath();
    // The dialog must not open behind this window.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    const FileChoice choice = userInteraction().saveFile(request);
    std::pair<QString, bool> result{QString(), false};
    if (choice.accepted()) {
        result = {choice.path, true};
        if (QFileInfo::exists(choice.path)) {
            switch (userInteraction().message(
                QStringLiteral("File already exists.  Would you like to append to it? Answering "
                               "NO will overwrite the existing file"),
                QStringLiteral("Save"), Buttons::YesNoCancel, Icon::Question)) {
            case Answer::Yes:
                result.second = false;
                break;
            case Answer::No:
                break;
            default:
                result = {QString(), false};
            }
        }
    }
    // Changing window flags hides a visible window in Qt, so the window is hidden during the
    // dialog and is shown again only if it is still open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (m_open)
        show();
    return result;
}

} // namespace trekora
