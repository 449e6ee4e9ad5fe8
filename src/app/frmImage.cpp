/*
 * Runs the window that shows the receiver's screen picture. A label holds the picture, and a
 * progress bar and a loading text float over it while a fetch runs. The picture as received is
 * kept in m_source and the picture as displayed in m_shown. Each size change redraws m_shown from
 * m_source, while each turn works on m_shown, so turns add up until the next size change. The
 * download entry and the interval timer only emit downloadRequested. Saving, copying and printing
 * all work on m_shown.
 */
#include "app/frmImage.h"

#include "app/FileToWrite.h"
#include "core/Settings.h"
#include "core/UserInteraction.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>

namespace trekora {

namespace {

// The loading text is kept as a constant because showFailure overwrites the label's text, and
// showLoading puts this text back.
const QString kLoading = QStringLiteral("Loading Image ...");
// Room for the progress bar before the first picture has arrived.
constexpr QSize kEmptySize(240, 160);
// How far above the picture's centre the loading text's top edge goes, so the text sits above the
// progress bar that placeLoading centres.
constexpr int kLoadingAboveCentre = 50;

// Adds a checkable entry to both the menu and the group; the group makes the entries exclusive.
// Every entry built in one loop gets the same object name, so callers tell them apart by their
// array index.
QAction* radio(QMenu* menu, QActionGroup* group, const QString& caption, const char* name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

// Adds a plain, non-checkable entry with an object name.
QAction* item(QMenu* menu, const QString& caption, const char* name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// Qt::Window makes this a top-level window even when it has a parent.
frmImage::frmImage(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmImage"));
    setAttribute(Qt::WA_DeleteOnClose); // Exit and the close box unload it
    picSized = new QLabel(this);
    picSized->setObjectName(QStringLiteral("picSized"));
    picSized->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // This fixed size gives the progress bar room before any picture exists; showPicture later
    // fixes the label to the picture's size.
    picSized->setFixedSize(kEmptySize);
    setCentralWidget(picSized);
    // The bar and the text are children of picSized and are not in a layout, so they float over
    // the picture wherever placeLoading moves them.
    pbProgress = new QProgressBar(picSized);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    // With the 240-pixel empty width, the bar is 240 * 3 / 4 = 180 pixels wide.
    pbProgress->setFixedWidth(kEmptySize.width() * 3 / 4);
    pbProgress->hide();
    lblLoading = new QLabel(kLoading, picSized);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->setAlignment(Qt::AlignCenter);
    lblLoading->setAutoFillBackground(true);
    lblLoading->hide();
    buildMenus();
    // This is the default way to choose a printer, and the public member can replace it.
    // mnuPrint_Click prints only when it returns true.
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Each timeout emits downloadRequested directly. Only mnuInterval_Click starts the timer.
    connect(&Timer3, &QTimer::timeout, this, &frmImage::downloadRequested);
}

void frmImage::buildMenus() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Image"));
    menu->setObjectName(QStringLiteral("mnuImage"));
    mnuDownload = item(menu, QStringLiteral("&Download GPS Screen Image"), "mnuDownload");
    connect(mnuDownload, &QAction::triggered, this, &frmImage::downloadRequested);

    QMenu* interval = menu->addMenu(QStringLiteral("&Set Download Interval"));
    auto* intervals = new QActionGroup(this);
    const char* intervalCaptions[] = {"Once per Request", "Every 15 secs", "Every 30 secs",
                                      "Every 45 secs", "Every minute"};
    // The index is captured by value, so each entry passes its own position 0..4, matching the
    // order of the captions.
    for (int i = 0; i < 5; ++i) {
        mnuInterval[size_t(i)] =
            radio(interval, intervals, QString::fromLatin1(intervalCaptions[i]), "mnuInterval");
        connect(mnuInterval[size_t(i)], &QAction::triggered, this,
                [this, i] { mnuInterval_Click(i); });
    }
    // "Once per Request" is checked at start, and the timer is not started here.
    mnuInterval[0]->setChecked(true);

    mnuOnTop = item(menu, QStringLiteral("Keep this window on top"), "mnuOnTop");
    // This entry is not in a group and toggles on its own.
    mnuOnTop->setCheckable(true);
    connect(mnuOnTop, &QAction::triggered, this, &frmImage::mnuOnTop_Click);

    QMenu* size = menu->addMenu(QStringLiteral("Image Size"));
    auto* sizes = new QActionGroup(this);
    const QString sizeCaptions[] = {QStringLiteral("Show &1X Size"),
                                    QStringLiteral("Show &2X Size"),
                                    QStringLiteral("Show &3X Size")};
    // No size is checked here; Open checks the stored one.
    for (int i = 0; i < 3; ++i) {
        mnuSize[size_t(i)] = radio(size, sizes, sizeCaptions[i], "mnuSize");
        connect(mnuSize[size_t(i)], &QAction::triggered, this, [this, i] { mnuSize_Click(i); });
    }

    // The turn entries are neither checkable nor grouped, so each click turns the displayed
    // picture again. mnuRot_Click casts the index to screen::Rotation.
    QMenu* rotate = menu->addMenu(QStringLiteral("Rotate"));
    const QString rotateCaptions[] = {QStringLiteral("Rotate 90° &Right"),
                                      QStringLiteral("Rotate 90° &Left"),
                                      QStringLiteral("Rotate 180°")};
    for (int i = 0; i < 3; ++i) {
        mnuRot[size_t(i)] = item(rotate, rotateCaptions[i], "mnuRot");
        connect(mnuRot[size_t(i)], &QAction::triggered, this, [this, i] { mnuRot_Click(i); });
    }

    mnuSaveFile = item(menu, QStringLiteral("Save Image to File"), "mnuSaveFile");
    connect(mnuSaveFile, &QAction::triggered, this, &frmImage::mnuSaveFile_Click);
    mnuSave = item(menu, QStringLiteral("Cop&y Image to Clipboard"), "mnuSave");
    connect(mnuSave, &QAction::triggered, this, &frmImage::mnuSave_Click);
    mnuPrint = item(menu, QStringLiteral("&Print Image"), "mnuPrint");
    connect(mnuPrint, &QAction::triggered, this, &frmImage::mnuPrint_Click);
    mnuPrintPdf = item(menu, QStringLiteral("Print to P&DF..."), "mnuPrintPdf");
    connect(mnuPrintPdf, &QAction::triggered, this, &frmImage::mnuPrintPdf_Click);
    mnuExit = item(menu, QStringLiteral("E&xit"), "mnuExit");
    connect(mnuExit, &QAction::triggered, this, &frmImage::mnuExit_Click);
}

// --- showing ----------------------------------------------------------------------

void frmImage::Open() {
    // The size is stored as index text, with "2" as the default. The result indexes mnuSize
    // directly, so this relies on sizeIndexFromSetting returning 0..2. setChecked does not emit
    // triggered, so nothing is saved or resized here.
    const int index = screen::sizeIndexFromSetting(Settings::get("image", "size", "2"));
    mnuSize[size_t(index)]->setChecked(true);
    show();
    Center();
}

// Puts back the text and the no-wrap setting that showFailure may have changed, and restarts the
// bar at 0.
void frmImage::showLoading() {
    lblLoading->setText(kLoading);
    lblLoading->setWordWrap(false);
    pbProgress->setValue(0);
    placeLoading();
    pbProgress->show();
    lblLoading->show();
}

// Centres the bar in the picture's contents. The text gets its natural width, clamped to
// 10..max(10, contents width); when wrapping, its height comes from that width. For example, a
// 300-pixel-wide message over 240-pixel contents becomes 240 wide and grows taller.
void frmImage::placeLoading() {
    const QRect inner = picSized->contentsRect();
    pbProgress->move(inner.center() - QPoint(pbProgress->width() / 2, pbProgress->height() / 2));
    // Removes the fixed size from the last call before measuring, so the old size does not carry
    // over.
    lblLoading->setMinimumSize(0, 0);
    lblLoading->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int width = std::clamp(lblLoading->sizeHint().width(), 10, std::max(10, inner.width()));
    lblLoading->setFixedWidth(width);
    const int height = lblLoading->wordWrap() ? lblLoading->heightForWidth(width)
                                              : lblLoading->sizeHint().height();
    // The text is at least one text line tall, even when it is empty.
    lblLoading->setFixedHeight(std::max(height, lblLoading->fontMetrics().height()));
    lblLoading->move(inner.center().x() - lblLoading->width() / 2,
                     inner.center().y() - kLoadingAboveCentre);
}

void frmImage::setProgress(int percent) {
    // Clamps to the 0..100 range set in the constructor.
    pbProgress->setValue(std::clamp(percent, 0, 100));
}

void frmImage::showFailure(const QString& text) {
    // Only the bar and the text change; picSized keeps the previous picture.
    pbProgress->hide();
    lblLoading->setText(text);
    lblLoading->setWordWrap(true);
    placeLoading();
    lblLoading->show();
}

void frmImage::ShowImage(const QImage& picture, bool turnHalf) {
    // The label stays hidden while the picture is rebuilt, so the in-between sizes are never
    // shown. Converting to RGB32 gives the size and turn helpers one pixel format.
    picSized->hide();
    m_source = picture.convertToFormat(QImage::Format_RGB32);
    showPicture(m_source);
    // A picture under 150 rows switches to the 2X entry (index 1). That stores the size and runs
    // resizeImage itself.
    if (m_source.height() < 150)
        mnuSize_Click(1);
    resizeImage();
    // Index 2 is the 180° turn. It must come after resizeImage, because resizeImage redraws from
    // m_source and would undo a turn made earlier.
    if (turnHalf)
        mnuRot_Click(2);
    picSized->show();
    fitWindow();
    setWindowTitle(QStringLiteral("GPS Display"));
    pbProgress->hide();
    lblLoading->hide();
    show();
}

void frmImage::showPicture(const QImage& picture) {
    // Fixing the label to the picture's size lets fitWindow shrink or grow the window around it.
    m_shown = picture;
    picSized->setPixmap(QPixmap::fromImage(picture));
    picSized->setFixedSize(picture.size());
}

void frmImage::fitWindow() {
    // adjustSize and then resize to sizeHint, so the window also shrinks after a smaller size or a
    // turn.
    adjustSize();
    resize(sizeHint());
}

void frmImage::resizeImage() {
    // The factor comes from the checked size entry, and the title shows it, for example "GPS
    // Display 2X".
    const int factor = screen::sizeFactor(checkedSize());
    // Every size is drawn from the picture as received: a turn made before is undone.
    showPicture(screen::enlarged(m_source, factor));
    fitWindow();
    setWindowTitle(QStringLiteral("GPS Display %1X").arg(factor));
    Center();
}

void frmImage::Center() {
    // Uses the screen the window is on, else the primary screen. It centres on the whole screen
    // geometry, not the available area, and does nothing when there is no screen.
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    const QRect area = where->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

int frmImage::checkedSize() const {
    // Returns the first checked index, or -1 when none is checked; the group allows at most one.
    for (int i = 0; i < 3; ++i)
        if (mnuSize[size_t(i)]->isChecked())
            return i;
    return -1;
}

int frmImage::checkedInterval() const {
    for (int i = 0; i < 5; ++i)
        if (mnuInterval[size_t(i)]->isChecked())
            return i;
    return -1;
}

// --- menu commands ----------------------------------------------------------------

void frmImage::mnuSize_Click(int index) {
    // An index outside 0..2 is ignored. The choice is checked and stored even before a picture
    // exists, but it only resizes once one does.
    if (index < 0 || index > 2)
        return;
    mnuSize[size_t(index)]->setChecked(true);
    Settings::set("image", "size", QString::number(index));
    if (!m_source.isNull())
        resizeImage();
}

void frmImage::mnuRot_Click(int index) {
    // Works on m_shown, so turns add up: Right twice gives 180°. The wait cursor is restored after
    // the window refits.
    if (m_shown.isNull() || index < 0 || index > 2)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showPicture(screen::rotated(m_shown, static_cast<screen::Rotation>(index)));
    fitWindow();
    QApplication::restoreOverrideCursor();
}

void frmImage::mnuInterval_Click(int index) {
    // Stopping first means any choice ends the running timer, even an index that is out of range.
    // An entry whose seconds are 0 leaves the timer stopped; 15 seconds gives a 15000 ms interval.
    Timer3.stop();
    if (index < 0 || index > 4)
        return;
    mnuInterval[size_t(index)]->setChecked(true);
    if (const int seconds = screen::intervalSeconds(index); seconds > 0) {
        Timer3.setInterval(seconds * 1000);
        Timer3.start();
    }
}

void frmImage::mnuOnTop_Click() {
    // Visibility is read before the flag changes, because changing the flag hides the window.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, mnuOnTop->isChecked());
    if (visible)
        show(); // changing the flags hides a window
}

void frmImage::mnuSaveFile_Click() {
    // Saves the picture as displayed, with its size and turn.
    if (m_shown.isNull())
        return;
    FileRequest request;
    request.title = QStringLiteral("Save Image to File");
    request.filter = QStringLiteral("Bitmap (*.bmp)|*.bmp|PNG Image (*.png)|*.png");
    request.directory = QDir::currentPath();
    // Maps the chosen filter number to an extension: filter 2, the PNG entry, gives .png, and any
    // other gives .bmp.
    const std::optional<QString> chosen = chooseFileToWrite(request, [](int filter) {
        return filter == 2 ? QStringLiteral(".png") : QStringLiteral(".bmp");
    });
    if (!chosen)
        return;
    const QString& path = *chosen;
    // Written beside the file and renamed over it: a failed save keeps the old file.
    QSaveFile file(path);
    // The steps run in order: open, save in the format taken from the path, commit. If any step
    // fails, the later ones are skipped, the old file is kept, and the error text is shown.
    if (!file.open(QIODevice::WriteOnly) || !m_shown.save(&file, screen::imageFormatOf(path)) ||
        !file.commit())
        userInteraction().message(QStringLiteral("The picture could not be written to ") + path +
                                      QStringLiteral("\r\n") + file.errorString(),
                                  QStringLiteral("Save"), Buttons::Ok, Icon::Critical);
}

void frmImage::mnuSave_Click() {
    if (m_shown.isNull())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clears the clipboard before setting the picture, so no earlier content stays beside it.
    clipboard->clear();
    clipboard->setImage(m_shown);
    userInteraction().message(
        QStringLiteral("Image copied to clipboard. Do paste in destination app."),
        QStringLiteral("Trekora"));
}

void frmImage::paintPicture(QPagedPaintDevice& device) const {
    QPainter painter(&device);
    // Scales to the page's viewport, keeps the aspect ratio and places the picture at the top
    // left. For example, 480x320 on a 4800x6000 viewport is drawn at 4800x3200.
    const QRect page = painter.viewport();
    QSize size = m_shown.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    // Whole pixels stay sharp blocks, as on the screen.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(page.topLeft(), size), m_shown);
}

void frmImage::mnuPrint_Click() {
    if (m_shown.isNull())
        return;
    QPrinter printer;
    // With no chooser set, or when the user cancels, nothing is printed.
    if (!choosePrinter || !choosePrinter(printer))
        return;
    paintPicture(printer);
}

void frmImage::mnuPrintPdf_Click() {
    if (m_shown.isNull())
        return;
    FileRequest request;
    request.title = QStringLiteral("Print to PDF");
    request.filter = QStringLiteral("PDF (*.pdf)|*.pdf");
    request.directory = QDir::currentPath();
    const std::optional<QString> chosen =
        chooseFileToWrite(request, [](int) { return QStringLiteral(".pdf"); });
    if (!chosen)
        return;
    const QString& path = *chosen;
    QSaveFile file(path);
    // Follows the same save-beside-and-rename flow as the file save.
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // The writer lives only inside this block, so the PDF is finished in the file before
        // commit renames it.
        QPdfWriter pdf(&file);
        // The PDF title is the window title, which includes the size factor after any resize.
        pdf.setTitle(windowTitle());
        pdf.setCreator(QStringLiteral("Trekora"));
        paintPicture(pdf);
    }
    if (!written || !file.commit())
        userInteraction().message(QStringLiteral("The PDF could not be written to ") + path +
                                      QStringLiteral("\r\n") + file.errorString(),
                                  QStringLiteral("Print to PDF"), Buttons::Ok, Icon::Critical);
}

void frmImage::mnuExit_Click() {
    // Because of WA_DeleteOnClose, closing also destroys the window.
    close();
}

} // namespace trekora
