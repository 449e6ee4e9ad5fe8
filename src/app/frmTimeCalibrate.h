#pragma once

#include "tools/HotlinkTime.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace trekora {

// "Hotlink Match Properties": the time-match threshold and the camera clock
// offset, computed from one photograph of a known moment. Modeless and on
// top; a click on an image row fills the image boxes, a click on a record
// of the main table the GPS boxes. Changes nothing until OK.
class frmTimeCalibrate : public QDialog {
    Q_OBJECT
public:
    explicit frmTimeCalibrate(QWidget* parent = nullptr);

    // Fills the boxes from the hot-link window's two captions.
    void load(const QString& threshold, const QString& calibration);
    void setImageTime(const tools::TimeStamp& t);
    void setGpsTime(const tools::TimeStamp& t);

    QLineEdit* tbxIDate = nullptr;
    QLineEdit* tbxITime = nullptr;
    QLineEdit* tbxGPSDate = nullptr;
    QLineEdit* tbxGPSTime = nullptr;
    QLineEdit* tbxCalibration = nullptr;
    QLineEdit* tbxHours = nullptr;
    QLineEdit* tbxMinutes = nullptr;
    QLineEdit* tbxSeconds = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    // OK: the new threshold caption ("h:m:s") and calibration caption.
    void settingsAccepted(const QString& threshold, const QString& calibration);

public slots:
    void calcTimeDifference();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void thresholdBoxChanged(QLineEdit* box);
};

} // namespace trekora
