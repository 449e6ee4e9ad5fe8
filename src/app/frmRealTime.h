#pragma once

#include "realtime/LayerKinds.h"

#include <QString>
#include <QWidget>
#include <array>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace trekora {

namespace realtime {
class RealTimeTracking;
}

// "Real Time Window": the companion of real-time tracking. It shows the
// point, line and polygon layers being logged and their states, holds the
// tolerances and the live-display options the intakes read, and stays above
// the other windows while open. The logging itself is RealTimeLog's; this
// window only shows it and passes the user's commands on.
class frmRealTime : public QWidget {
    Q_OBJECT
public:
    explicit frmRealTime(realtime::RealTimeTracking& tracking, QWidget* parent = nullptr);

    // Opening (START): Point selected, flags and lists reset, options read.
    void open(bool minimised);
    // Closing (Exit, the close box, STOP): saves pending lines and polygons,
    // stores the options and, while tracking runs, stops it.
    void closeWindow();
    bool isOpen() const { return m_open; }

    // Written by the intakes.
    void showProjected(const QString& x, const QString& y);
    void enableGisDisplay(bool gisPresent, bool trackUpAvailable);

    // The buttons and options.
    void cmdLoad_Click();
    void cmdRemove_Click();
    void cmdControls_Click(int index);
    void optDataType_Click(int index);
    // The file to log into and whether to create it anew; empty when cancelled.
    std::pair<QString, bool> get_UserFilename();
    // The labels, buttons and highlights as the log now stands.
    void refresh();

    std::array<QRadioButton*, 3> optDataType{};
    std::array<QLabel*, 3> lblPath{};
    std::array<QLabel*, 3> lblCount{};
    std::array<QPushButton*, 4> cmdControls{};
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdExit = nullptr;
    std::array<QCheckBox*, 2> chkTolerance{};
    std::array<QLineEdit*, 2> tbxToleranceValue{};
    QCheckBox* chkGISDisplay = nullptr;
    QCheckBox* chkPan = nullptr;
    QLineEdit* tbxPanWindow = nullptr;
    QCheckBox* chkTrackUp = nullptr;
    QLabel* lblProjX = nullptr;
    QLabel* lblProjY = nullptr;
    QGroupBox* frmGISDisplay = nullptr;
    QGroupBox* frmLayers = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectControls();
    void showOptions();
    void toleranceEdited(int index);
    void setHighlighted(QPushButton* button, bool highlighted);

    realtime::RealTimeTracking& m_tracking;
    bool m_open = false;
    bool m_showingOptions = false;
};

} // namespace trekora
