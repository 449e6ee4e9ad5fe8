#pragma once

#include "gps/ScreenPicture.h"

#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QProgressBar;

namespace trekora {

// The screen-shot window ("GPS Display"): the receiver's screen as last
// fetched, shown 1, 2 or 3 times enlarged and turned as the user likes,
// fetched again on request or on its interval timer, and copied, saved or
// printed. Fetching itself belongs to the main window's command
// (ReceiverViews); this window asks for it through downloadRequested.
class frmImage : public QMainWindow {
    Q_OBJECT
public:
    explicit frmImage(QWidget* parent = nullptr);

    // First use: checks the stored size, shows the window and centres it.
    void Open();
    // A complete picture: shown at the chosen size; `turnHalf` turns it 180°
    // afterwards (units that send their screen upside down).
    void ShowImage(const QImage& picture, bool turnHalf = false);
    // The progress bar and "Loading Image ..." over the picture.
    void showLoading();
    void setProgress(int percent);
    // A fetch that failed: the previous picture stays, the text says why.
    void showFailure(const QString& text);
    void resizeImage();
    void Center();

    // The picture as received and as displayed (size and turn).
    const QImage& sourcePicture() const { return m_source; }
    const QImage& displayedPicture() const { return m_shown; }
    int checkedSize() const;
    int checkedInterval() const;
    // Paints the displayed picture on a page, as large as fits, unsmoothed.
    void paintPicture(QPagedPaintDevice& device) const;
    // How printing asks for the printer; the default shows Qt's print
    // dialog. False cancels.
    std::function<bool(QPrinter&)> choosePrinter;

    QLabel* picSized = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* lblLoading = nullptr;
    QTimer Timer3;

    QAction* mnuDownload = nullptr;
    std::array<QAction*, 5> mnuInterval{};
    QAction* mnuOnTop = nullptr;
    std::array<QAction*, 3> mnuSize{};
    std::array<QAction*, 3> mnuRot{};
    QAction* mnuSaveFile = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuPrintPdf = nullptr;
    QAction* mnuExit = nullptr;

signals:
    // The Download entry or the interval timer wants a new picture.
    void downloadRequested();

public slots:
    void mnuSize_Click(int index);
    void mnuRot_Click(int index);
    void mnuInterval_Click(int index);
    void mnuOnTop_Click();
    void mnuSaveFile_Click();
    void mnuSave_Click();
    void mnuPrint_Click();
    void mnuPrintPdf_Click();
    void mnuExit_Click();

private:
    void buildMenus();
    void showPicture(const QImage& picture);
    void fitWindow();
    void placeLoading();

    QImage m_source; // picImage
    QImage m_shown;
};

} // namespace trekora
