/*
 * Links the images in a folder with the GPS table's records. The chosen folder is listed into the
 * image grid m_grid, which msfgTable displays. Each change to the grid is followed by a sync of
 * the view. Match sends the grid's images, the table and either best-date settings or non-date
 * mode to MatchImages, then rebuilds the grid's match field from the table's links. Threshold,
 * calibration and folder come from Settings on open and are saved on close; they are edited in a
 * frmTimeCalibrate window made on first use. Matches can also be saved as a shapefile or written
 * into geotagged copies of the images.
 */
#include "app/frmHotlinking.h"

#include "app/GpsTableView.h"
#include "app/WindowSizing.h"
#include "app/frmTimeCalibrate.h"
#include "core/Settings.h"
#include "core/UserInteraction.h"
#include "table/GpsTable.h"
#include "tools/Geotagging.h"
#include "tools/HotlinkMatch.h"
#include "tools/ImageTable.h"
#include "tools/MatchesShapefile.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace trekora {

namespace {

// This Settings section is read by the constructor and written by closeEvent, so both use the same
// keys.
const QString kSection = QStringLiteral("hotlink");
const QString kTitle = QStringLiteral("Hotlink Form");

} // namespace

frmHotlinking::frmHotlinking(GpsTable& table, QWidget* parent)
    : QWidget(parent, Qt::Window), m_table(table) {
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    buildMenus();

    // Form_Load.
    tools::ResetImageTable(m_grid);
    // The defaults, 0 seconds and "1:0:0", apply when nothing was saved. cmdMatch_Click parses
    // these same label texts when matching.
    lblTimeCalibration->setText(Settings::get(kSection, QStringLiteral("calibration"), "0"));
    lblTimeMatch->setText(Settings::get(kSection, QStringLiteral("threshold"), "1:0:0"));
    // The flag flips after each header click, so the first click sorts descending.
    m_sortDescending = true;
    QString start = Settings::get(kSection, QStringLiteral("folder"));
    // A saved folder that no longer exists falls back to the home folder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    // setFolder lists the folder into the grid, so the table is filled before the window is shown.
    setFolder(start);
}

frmHotlinking::~frmHotlinking() {
    // The view reads the image grid, a member that is gone before the
    // child widgets are.
    delete msfgTable;
}

void frmHotlinking::buildControls() {
    // The model lists only directories, without "." and "..". Rooting it at the filesystem root
    // lets setFolder look up any folder by path.
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QDir::rootPath());
    Dir1 = new QTreeView;
    Dir1->setModel(m_folders);
    // Only the name column stays visible in the tree.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->setHeaderHidden(true);
    tbxFolder = new QLineEdit;
    cboFileType = new QComboBox;
    cboFileType->addItems(tools::ImageFileTypes());
    // The default type is chosen before the signal is connected below, so this does not trigger a
    // listing.
    cboFileType->setCurrentText(tools::kDefaultImageType);
    chkPreview = new QCheckBox(QStringLiteral("Image Preview"));
    pictPreview = new QLabel;
    pictPreview->setFixedSize(200, 150);
    pictPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictPreview->setFrameShape(QFrame::Box);
    optBestMatch = new QRadioButton(QStringLiteral("Best Date Match"));
    optNonDate = new QRadioButton(QStringLiteral("Non-Date Match"));
    optBestMatch->setChecked(true);
    lblTimeMatch = new QLabel;
    lblTimeCalibration = new QLabel;
    for (QLabel* label : {lblTimeMatch, lblTimeCalibration}) {
        label->setToolTip(QStringLiteral("Click to Edit"));
        // The filter lets a click on either label open the time properties (see eventFilter).
        label->installEventFilter(this);
    }
    cmdTimeThreshold = new QPushButton(QStringLiteral("Set"));
    cmdSetCalibration = new QPushButton(QStringLiteral("Set"));
    cmdMatch = new QPushButton(QStringLiteral("Match"));
    cmdCancel = new QPushButton(QStringLiteral("Close"));
    cmdUp = new QPushButton(QStringLiteral("Up"));
    cmdUp->setToolTip(QStringLiteral("Move Selected Record Up"));
    cmdDown = new QPushButton(QStringLiteral("Down"));
    cmdDown->setToolTip(QStringLiteral("Move Selected Record Down"));
    cmdDeleteSel = new QPushButton(QStringLiteral("Delete"));
    cmdDeleteSel->setToolTip(QStringLiteral("Deletes selected row(s)"));
    cmdCopy = new QPushButton(QStringLiteral("Copy"));
    lblStatus = new QLabel;
    // The view reads m_grid directly, which is why the destructor deletes it early.
    msfgTable = new GpsTableView(m_grid);

    auto* location = new QGroupBox(QStringLiteral("Image Location:"));
    auto* locationLayout = new QGridLayout(location);
    locationLayout->addWidget(tbxFolder, 0, 0, 1, 2);
    locationLayout->addWidget(Dir1, 1, 0, 1, 2);
    locationLayout->addWidget(new QLabel(QStringLiteral("Image Type: ")), 2, 0);
    locationLayout->addWidget(cboFileType, 2, 1);

    auto* match = new QGroupBox(QStringLiteral("Match Parameters:"));
    auto* matchLayout = new QGridLayout(match);
    matchLayout->addWidget(optBestMatch, 0, 0, 1, 3);
    matchLayout->addWidget(optNonDate, 1, 0, 1, 3);
    matchLayout->addWidget(new QLabel(QStringLiteral("Time-Match Threshold (h:m:s) ")), 2, 0);
    matchLayout->addWidget(lblTimeMatch, 2, 1);
    matchLayout->addWidget(cmdTimeThreshold, 2, 2);
    matchLayout->addWidget(new QLabel(QStringLiteral("Calibration (seconds) ")), 3, 0);
    matchLayout->addWidget(lblTimeCalibration, 3, 1);
    matchLayout->addWidget(cmdSetCalibration, 3, 2);

    auto* preview = new QVBoxLayout;
    preview->addWidget(chkPreview);
    preview->addWidget(pictPreview);
    auto* top = new QHBoxLayout;
    top->addWidget(location, 2);
    top->addWidget(match, 1);
    top->addLayout(preview);
    auto* rows = new QHBoxLayout;
    for (QPushButton* b : {cmdUp, cmdDown, cmdDeleteSel, cmdCopy})
        rows->addWidget(b);
    rows->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(cmdMatch);
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(rows);
    layout->addWidget(msfgTable, 1);
    layout->addLayout(bottom);
    setMinimumSize(WindowSizing::pixels(8500), WindowSizing::pixels(5500));

    // A folder picked in the tree is loaded unless it is already current. When setFolder selects a
    // folder itself it blocks these signals, so the two do not call each other.
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const QString path = m_folders->filePath(Dir1->currentIndex());
        if (!path.isEmpty() && path != m_folder)
            setFolder(path);
    });
    // A typed path is used only if it is a directory; anything else puts the current folder back
    // in the box.
    connect(tbxFolder, &QLineEdit::returnPressed, this, [this] {
        if (QFileInfo(tbxFolder->text()).isDir())
            setFolder(QDir::cleanPath(tbxFolder->text()));
        else
            tbxFolder->setText(m_folder);
    });
    connect(cboFileType, &QComboBox::currentIndexChanged, this, &frmHotlinking::cboFileType_Click);
    connect(chkPreview, &QCheckBox::toggled, this, &frmHotlinking::chkPreview_Click);
    connect(optBestMatch, &QRadioButton::toggled, this, &frmHotlinking::optMatch_Click);
    connect(cmdTimeThreshold, &QPushButton::clicked, this, &frmHotlinking::openTimeProperties);
    connect(cmdSetCalibration, &QPushButton::clicked, this, &frmHotlinking::openTimeProperties);
    connect(cmdMatch, &QPushButton::clicked, this, &frmHotlinking::cmdMatch_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHotlinking::cmdCancel_Click);
    connect(cmdUp, &QPushButton::clicked, this, &frmHotlinking::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &frmHotlinking::cmdDown_Click);
    connect(cmdDeleteSel, &QPushButton::clicked, this, &frmHotlinking::cmdDeleteSel_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &frmHotlinking::cmdCopy_Click);
    connect(msfgTable, &GpsTableView::gridSelectionChanged, this,
            &frmHotlinking::msfgTable_EnterCell);
    connect(msfgTable, &GpsTableView::gridCellClicked, this, &frmHotlinking::msfgTable_Click);
    connect(msfgTable, &GpsTableView::gridHeaderClicked, this,
            &frmHotlinking::msfgTable_HeaderClick);
    // Row 0 is the header row, so only a double click on a data row's file name starts a rename.
    connect(msfgTable, &GpsTableView::gridCellDoubleClicked, this, [this](int row, int col) {
        if (row > 0 && col == tools::FileNameColumn)
            mnuRenameFile_Click();
    });
    connect(msfgTable, &GpsTableView::copyRequested, this, &frmHotlinking::cmdCopy_Click);
    connect(msfgTable, &GpsTableView::deleteRequested, this, &frmHotlinking::cmdDeleteSel_Click);
}

void frmHotlinking::buildMenus() {
    menuBar = new QMenuBar(this);
    // The menu bar goes through the layout made in buildControls, so buildMenus must run after
    // buildControls.
    layout()->setMenuBar(menuBar);
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    mnuRenameFile = file->addAction(QStringLiteral("Rename Selected Image"));
    mnuSaveMatches = file->addAction(QStringLiteral("Save Matches As..."));
    mnuGeotag = file->addAction(QStringLiteral("Geotag Copies of Matched Images..."));
    file->addSeparator();
    mnuExit = file->addAction(QStringLiteral("Exit"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuCopy = edit->addAction(QStringLiteral("Copy"));
    mnuDelete = edit->addAction(QStringLiteral("Delete Row(s)"));
    mnuMoveUp = edit->addAction(QStringLiteral("Move Row Up"));
    mnuMoveDown = edit->addAction(QStringLiteral("Move Row Down"));
    edit->addSeparator();
    mnuTimeProperties = edit->addAction(QStringLiteral("Time Properties"));
    mnuRefreshMatch = edit->addAction(QStringLiteral("Refresh Match Field"));
    connect(mnuRenameFile, &QAction::triggered, this, &frmHotlinking::mnuRenameFile_Click);
    connect(mnuSaveMatches, &QAction::triggered, this, &frmHotlinking::mnuSaveMatches_Click);
    connect(mnuGeotag, &QAction::triggered, this, &frmHotlinking::mnuGeotag_Click);
    connect(mnuExit, &QAction::triggered, this, &frmHotlinking::cmdCancel_Click);
    connect(mnuCopy, &QAction::triggered, this, &frmHotlinking::cmdCopy_Click);
    connect(mnuDelete, &QAction::triggered, this, &frmHotlinking::cmdDeleteSel_Click);
    connect(mnuMoveUp, &QAction::triggered, this, &frmHotlinking::cmdUp_Click);
    connect(mnuMoveDown, &QAction::triggered, this, &frmHotlinking::cmdDown_Click);
    connect(mnuTimeProperties, &QAction::triggered, this, &frmHotlinking::openTimeProperties);
    connect(mnuRefreshMatch, &QAction::triggered, this, &frmHotlinking::mnuRefreshMatch_Click);
}

// --- the folder -----------------------------------------------------------------------

void frmHotlinking::setFolder(const QString& folder) {
    m_folder = folder;
    tbxFolder->setText(folder);
    // The index is invalid for a path the model cannot resolve, and then the tree is left as it
    // is. The blocker stops currentChanged from calling setFolder again.
    const QModelIndex index = m_folders->index(folder);
    if (index.isValid() && Dir1->currentIndex() != index) {
        const QSignalBlocker blocker(Dir1->selectionModel());
        Dir1->setCurrentIndex(index);
        Dir1->scrollTo(index);
    }
    // The listing is reloaded even when the tree did not move, for example when the path was
    // typed.
    Dir1_Change();
}

void frmHotlinking::Dir1_Change() {
    // The order matters: listing replaces the grid rows, the columns are fitted to the new text,
    // and only then is the match field filled for those rows.
    listFolder();
    GpsTable::AutoFitColumns(m_grid);
    mnuRefreshMatch_Click();
}

void frmHotlinking::cboFileType_Click() {
    const QString type = cboFileType->currentText().toLower();
    // TIFF files cannot be previewed, so the checkbox is unchecked and disabled for them.
    // msfgTable_EnterCell also skips names ending in "tif".
    const bool tiff = type == QLatin1String("*.tif") || type == QLatin1String("*.tiff");
    if (tiff)
        chkPreview->setChecked(false);
    chkPreview->setEnabled(!tiff);
    Dir1_Change();
}

void frmHotlinking::listFolder() {
    // The preview is switched off with signals blocked while the grid is refilled.
    // chkPreview_Click does not run, and msfgTable_EnterCell loads no pictures while rows change.
    // The earlier state is put back afterwards, again without signals.
    const bool preview = chkPreview->isChecked();
    {
        const QSignalBlocker blocker(chkPreview);
        chkPreview->setChecked(false);
    }
    m_listing = tools::ListImageFolder(m_folder, cboFileType->currentText());
    tools::FillImageTable(m_grid, m_listing.images);
    clearPreview();
    {
        const QSignalBlocker blocker(chkPreview);
        chkPreview->setChecked(preview);
    }
    lblStatus->setText(listingSummary());
    refreshTableView();
}

QString frmHotlinking::listingSummary() const {
    return tools::UnreadableSummary(m_listing);
}

void frmHotlinking::refreshTableView() {
    msfgTable->sync();
}

// --- matching -------------------------------------------------------------------------

void frmHotlinking::cmdMatch_Click() {
    // Without a filename column in the table there is nowhere to store a link, so Match does
    // nothing and shows no message.
    if (m_table.FindColumn(QStringLiteral("filename")) < 0)
        return;
    tools::MatchOptions options;
    options.folder = m_folder;
    options.mode =
        optBestMatch->isChecked() ? tools::MatchMode::BestDate : tools::MatchMode::NonDate;
    // Threshold and calibration are parsed only for best-date matching. In non-date mode the
    // labels are ignored even if they do not parse.
    if (options.mode == tools::MatchMode::BestDate) {
        const std::optional<std::int64_t> threshold = tools::ThresholdSeconds(lblTimeMatch->text());
        const std::optional<std::int64_t> calibration =
            tools::CalibrationSeconds(lblTimeCalibration->text());
        // If both values are bad, only the threshold message is shown.
        if (!threshold || !calibration) {
            userInteraction().message(
                !threshold
                    ? QStringLiteral("The Time-Match Threshold must be hours:minutes:seconds "
                                     "(for example 1:0:0).")
                    : QStringLiteral("The Calibration must be a whole number of seconds."),
                kTitle, Buttons::Ok, Icon::Warning);
            return;
        }
        options.threshold = *threshold;
        options.calibration = *calibration;
    }
    const tools::MatchOutcome outcome =
        tools::MatchImages(m_table, tools::ImageEntries(m_grid), options);
    // The match field is rebuilt from the table after matching so the grid shows the new links.
    mnuRefreshMatch_Click();
    GpsTable::AutoFitColumns(m_grid);
    refreshTableView();
    lblStatus->setText(QStringLiteral("%1 records linked").arg(outcome.linked));
    // The callback is optional; when set, it tells its owner that the table has been changed.
    if (m_tableChanged)
        m_tableChanged();
}

void frmHotlinking::mnuRefreshMatch_Click() {
    // The match field is rebuilt from a fresh index of the table's links, together with the
    // current folder.
    tools::RefreshMatchField(m_grid, tools::BuildLinkIndex(m_table), m_folder);
    refreshTableView();
}

void frmHotlinking::optMatch_Click() {
    // The four time controls are usable only for best-date matching. The disabled labels also
    // ignore clicks, because eventFilter checks isEnabled.
    const bool byDate = optBestMatch->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblTimeMatch, lblTimeCalibration,
                                                      cmdTimeThreshold, cmdSetCalibration})
        w->setEnabled(byDate);
}

// --- the calibration dialog -------------------------------------------------------

frmTimeCalibrate* frmHotlinking::timeCalibrate() {
    // The dialog is created once, as a child of this window, and reused on later opens.
    if (!m_calibrate) {
        m_calibrate = new frmTimeCalibrate(this);
        // Accepted values are copied into the labels, where Match and closeEvent read them. The
        // calibration's tooltip shows the seconds formatted by FormatSeconds.
        connect(m_calibrate, &frmTimeCalibrate::settingsAccepted, this,
                [this](const QString& threshold, const QString& calibration) {
                    lblTimeMatch->setText(threshold);
                    lblTimeCalibration->setText(calibration);
                    lblTimeCalibration->setToolTip(tools::FormatSeconds(calibration));
                });
    }
    return m_calibrate;
}

frmTimeCalibrate* frmHotlinking::calibrationOnScreen() const {
    // Returns null unless the dialog exists and is visible, so grid clicks feed image times to it
    // only while it is open.
    return m_calibrate && m_calibrate->isVisible() ? m_calibrate.data() : nullptr;
}

void frmHotlinking::openTimeProperties() {
    frmTimeCalibrate* dialog = timeCalibrate();
    // The dialog is loaded from the labels on each open, so it always starts from the current
    // values.
    dialog->load(lblTimeMatch->text(), lblTimeCalibration->text());
    dialog->show();
    dialog->raise();
}

bool frmHotlinking::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release on one of the two enabled labels is handled and consumed; every other
    // event goes to the base class.
    if ((watched == lblTimeMatch || watched == lblTimeCalibration) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QWidget*>(watched)->isEnabled()) {
        openTimeProperties();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- the image table --------------------------------------------------------------

void frmHotlinking::msfgTable_Click(int row, int) {
    frmTimeCalibrate* dialog = calibrationOnScreen();
    // Rows below 1 (the header) and rows past the end of the grid are ignored.
    if (!dialog || row < 1 || row >= m_grid.rows())
        return;
    // An image whose date text gives no time sends nothing to the dialog.
    if (const std::optional<tools::TimeStamp> t =
            tools::ImageTime(m_grid.text(row, tools::InternalDateColumn)))
        dialog->setImageTime(*t);
}

void frmHotlinking::msfgTable_HeaderClick(int col) {
    tools::SortImageTable(m_grid, col, m_sortDescending);
    // The direction flips after every sort, whichever column was clicked, so a click on a new
    // column may sort ascending.
    m_sortDescending = !m_sortDescending;
    refreshTableView();
}

void frmHotlinking::msfgTable_EnterCell() {
    const int row = m_grid.row();
    // A preview is drawn only while the checkbox is on and the current cell is a data row's file
    // name.
    if (!chkPreview->isChecked() || row < 1 || m_grid.col() != tools::FileNameColumn)
        return;
    // The old picture is cleared first, so a missing file or a skipped type leaves the preview
    // empty.
    clearPreview();
    const QString name = m_grid.text(row, tools::FileNameColumn);
    if (name.isEmpty())
        return;
    const QFileInfo file(QDir(m_folder).filePath(name));
    if (!file.isFile())
        return;
    // A file that is too big turns the preview off, so the warning does not come back for every
    // cell entered.
    if (tools::TooBigToPreview(file.size())) {
        userInteraction().message(QStringLiteral("File too big to preview"), kTitle, Buttons::Ok,
                                  Icon::Warning);
        chkPreview->setChecked(false);
        return;
    }
    if (!name.endsWith(QLatin1String("tif"), Qt::CaseInsensitive))
        showPreview(file.filePath());
}

void frmHotlinking::chkPreview_Click() {
    clearPreview();
}

void frmHotlinking::clearPreview() {
    pictPreview->clear();
}

void frmHotlinking::showPreview(const QString& path) {
    QImageReader reader(path);
    // The image is turned according to its orientation metadata as it is read.
    reader.setAutoTransform(true);
    const QSize size = tools::PreviewSize(reader.size(), pictPreview->size());
    // Scaling while reading is used only when PreviewSize gives a valid, non-empty size; otherwise
    // the image is read at full size.
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size);
    const QImage image = reader.read();
    // A picture that cannot be loaded leaves the preview empty.
    if (!image.isNull())
        pictPreview->setPixmap(QPixmap::fromImage(image));
}

void frmHotlinking::mnuRenameFile_Click() {
    const int row = m_grid.row();
    // Acts on the current row only, and only if it is a data row inside the grid.
    if (row < 1 || row >= m_grid.rows())
        return;
    const QString old = m_grid.text(row, tools::FileNameColumn);
    if (old.isEmpty())
        return;
    const QString answer = userInteraction().inputText(QStringLiteral("Change file name to:"),
                                                       QStringLiteral("Rename Image File"), old);
    // An empty name from RenamedFileName stops the rename before the file is touched.
    const QString name = tools::RenamedFileName(old, answer);
    if (name.isEmpty())
        return;
    QFile file(QDir(m_folder).filePath(old));
    // An existing file with the new name refuses the rename, so no file is replaced. In that case
    // file.error() is still 0, which gives "Error: 0, File already exists".
    if (QFileInfo::exists(QDir(m_folder).filePath(name)) ||
        !file.rename(QDir(m_folder).filePath(name))) {
        const QString why = QFileInfo::exists(QDir(m_folder).filePath(name))
                                ? QStringLiteral("File already exists")
                                : file.errorString();
        userInteraction().message(QStringLiteral("Error: %1, %2").arg(int(file.error())).arg(why),
                                  kTitle, Buttons::Ok, Icon::Critical);
        return;
    }
    // The grid takes the new name only after the rename on disk has succeeded.
    m_grid.setText(row, tools::FileNameColumn, name);
    refreshTableView();
}

void frmHotlinking::cmdUp_Click() {
    tools::MoveImageRow(m_grid, m_grid.row(), true);
    refreshTableView();
}

void frmHotlinking::cmdDown_Click() {
    tools::MoveImageRow(m_grid, m_grid.row(), false);
    refreshTableView();
}

void frmHotlinking::cmdDeleteSel_Click() {
    // The current row and the selection's other end row are passed as the range to delete.
    tools::DeleteImageRows(m_grid, m_grid.row(), m_grid.rowSel());
    refreshTableView();
}

void frmHotlinking::cmdCopy_Click() {
    m_table.CopySelection(m_grid);
}

// --- beyond the table: a shapefile of the matches, tagged copies ---------------------

void frmHotlinking::mnuSaveMatches_Click() {
    const FileChoice choice = userInteraction().saveFile({QStringLiteral("Save Matches As"),
                                                          QStringLiteral("Shapefile (*.shp)|*.shp"),
                                                          1,
                                                          m_folder,
                                                          {}});
    if (!choice.accepted())
        return;
    QString path = choice.path;
    // ".shp" is appended when the chosen name lacks it, whatever its case.
    if (!path.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive))
        path += QStringLiteral(".shp");
    const tools::MatchesWritten written = tools::SaveMatchesShapefile(m_table, path);
    if (!written.ok()) {
        userInteraction().message(written.error, kTitle, Buttons::Ok, Icon::Critical);
        return;
    }
    lblStatus->setText(
        QStringLiteral("%1 matched records saved to %2").arg(written.points).arg(path));
}

void frmHotlinking::mnuGeotag_Click() {
    // Copies go into a subfolder of the current folder, named by kGeotagFolder.
    const QString target = QDir(m_folder).filePath(tools::kGeotagFolder);
    if (userInteraction().question(
            QStringLiteral("Write the matched records' positions into copies of the images in ") +
                target + QStringLiteral("? The images themselves are not changed."),
            kTitle) != Answer::Yes)
        return;
    const tools::GeotagOutcome outcome =
        tools::GeotagMatchedCopies(m_table, m_folder, m_feet && m_feet());
    QString text =
        QStringLiteral("%1 geotagged copies written to %2").arg(outcome.written).arg(target);
    // The failure count and the first failure are appended only when some copy failed.
    if (outcome.failed > 0)
        text +=
            QStringLiteral("; %1 failed (first: %2)").arg(outcome.failed).arg(outcome.firstFailure);
    lblStatus->setText(text);
}

// --- closing ----------------------------------------------------------------------

void frmHotlinking::cmdCancel_Click() {
    close();
}

void frmHotlinking::closeEvent(QCloseEvent* event) {
    // Settings are saved on every close, whether from Close, Exit or the window's own close
    // button.
    Settings::set(kSection, QStringLiteral("threshold"), lblTimeMatch->text());
    Settings::set(kSection, QStringLiteral("calibration"), lblTimeCalibration->text());
    Settings::set(kSection, QStringLiteral("folder"), m_folder);
    // The calibration window is closed along with this one.
    if (m_calibrate)
        m_calibrate->close();
    event->accept();
}

} // namespace trekora
