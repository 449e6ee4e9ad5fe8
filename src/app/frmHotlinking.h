#pragma once

#include "table/DataGrid.h"
#include "tools/ImageFolder.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace trekora {

class GpsTable;
class GpsTableView;
class frmTimeCalibrate;

// "Hotlink Form": lists the images of a folder with their recording times
// and writes into the table's `filename` column the image that belongs to
// each record, by time or by order. The matching, listing and row work is
// done in src/tools; this window holds the controls.
class frmHotlinking : public QWidget {
    Q_OBJECT
public:
    explicit frmHotlinking(GpsTable& table, QWidget* parent = nullptr);
    ~frmHotlinking() override;

    // Called after matching changed the GPS data table.
    void setTableChanged(std::function<void()> changed) { m_tableChanged = std::move(changed); }
    // Whether the table's heights are in feet (the Units menu), for geotags.
    void setHeightsInFeet(std::function<bool()> feet) { m_feet = std::move(feet); }

    // The current folder (the folder list's path).
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    DataGrid& imageGrid() { return m_grid; }
    // The calibration dialog while it is on screen, else null.
    frmTimeCalibrate* calibrationOnScreen() const;
    frmTimeCalibrate* timeCalibrate();
    // The line that sums up the last listing (unreadable images).
    QString listingSummary() const;

    QTreeView* Dir1 = nullptr;
    QLineEdit* tbxFolder = nullptr;
    QComboBox* cboFileType = nullptr;
    QCheckBox* chkPreview = nullptr;
    QLabel* pictPreview = nullptr;
    QRadioButton* optBestMatch = nullptr;
    QRadioButton* optNonDate = nullptr;
    QLabel* lblTimeMatch = nullptr;
    QLabel* lblTimeCalibration = nullptr;
    QPushButton* cmdTimeThreshold = nullptr;
    QPushButton* cmdSetCalibration = nullptr;
    QPushButton* cmdMatch = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdDeleteSel = nullptr;
    QPushButton* cmdCopy = nullptr;
    QLabel* lblStatus = nullptr;
    GpsTableView* msfgTable = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuRenameFile = nullptr;
    QAction* mnuSaveMatches = nullptr;
    QAction* mnuGeotag = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuMoveUp = nullptr;
    QAction* mnuMoveDown = nullptr;
    QAction* mnuTimeProperties = nullptr;
    QAction* mnuRefreshMatch = nullptr;

public slots:
    void Dir1_Change();
    void cboFileType_Click();
    void chkPreview_Click();
    void cmdMatch_Click();
    void cmdCancel_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdDeleteSel_Click();
    void cmdCopy_Click();
    void mnuRenameFile_Click();
    void mnuRefreshMatch_Click();
    void mnuSaveMatches_Click();
    void mnuGeotag_Click();
    void optMatch_Click();
    void openTimeProperties();
    void msfgTable_EnterCell();
    void msfgTable_Click(int row, int col);
    void msfgTable_HeaderClick(int col);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void listFolder();
    void refreshTableView();
    void clearPreview();
    void showPreview(const QString& path);

    GpsTable& m_table;
    DataGrid m_grid;
    QFileSystemModel* m_folders = nullptr;
    QString m_folder;
    tools::FolderListing m_listing;
    bool m_sortDescending = true;
    QPointer<frmTimeCalibrate> m_calibrate;
    std::function<void()> m_tableChanged;
    std::function<bool()> m_feet;
};

} // namespace trekora
