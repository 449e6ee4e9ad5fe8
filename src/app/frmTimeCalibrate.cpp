/*
 * Holds the hot-link match settings in text boxes: the time-match threshold split into hours,
 * minutes and seconds, and the calibration offset in seconds. The offset box is filled by itself
 * whenever both image and GPS date and time boxes parse, from their difference. Every calibration
 * change refreshes its tooltip with the formatted seconds. OK joins the three threshold boxes back
 * into one "h:m:s" caption and emits it with the calibration text; Cancel and OK both just close
 * the window.
 */
#include "app/frmTimeCalibrate.h"

#include "core/TextConventions.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trekora {

frmTimeCalibrate::frmTimeCalibrate(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Hotlink Match Properties"));
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The boxes are created before any layout or connection below uses them.
    for (QLineEdit** box : {&tbxIDate, &tbxITime, &tbxGPSDate, &tbxGPSTime, &tbxCalibration,
                            &tbxHours, &tbxMinutes, &tbxSeconds})
        *box = new QLineEdit;
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));

    auto* calibration = new QGroupBox(QStringLiteral("Time Calibration:"));
    auto* grid = new QGridLayout(calibration);
    grid->addWidget(new QLabel(QStringLiteral("Image:")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("GPS Point:")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Date (MM/dd/yyyy)")), 1, 0);
    grid->addWidget(tbxIDate, 1, 1);
    grid->addWidget(tbxGPSDate, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Time (HH:mm:ss)")), 2, 0);
    grid->addWidget(tbxITime, 2, 1);
    grid->addWidget(tbxGPSTime, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Calibration (in Seconds): ")), 3, 0);
    grid->addWidget(tbxCalibration, 3, 1);

    auto* threshold = new QGroupBox(QStringLiteral("Maximum Time-Match Threshold:"));
    auto* form = new QHBoxLayout(threshold);
    form->addWidget(new QLabel(QStringLiteral("Hour(s): ")));
    form->addWidget(tbxHours);
    form->addWidget(new QLabel(QStringLiteral("Minute(s):")));
    form->addWidget(tbxMinutes);
    form->addWidget(new QLabel(QStringLiteral("Second(s):")));
    form->addWidget(tbxSeconds);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calibration);
    layout->addWidget(threshold);
    layout->addLayout(buttons);

    // Any edit to one of the four date and time boxes recomputes the calibration, so filling
    // either side through setImageTime or setGpsTime updates it too.
    for (QLineEdit* box : {tbxIDate, tbxITime, tbxGPSDate, tbxGPSTime})
        connect(box, &QLineEdit::textChanged, this, &frmTimeCalibrate::calcTimeDifference);
    for (QLineEdit* box : {tbxHours, tbxMinutes, tbxSeconds})
        connect(box, &QLineEdit::textChanged, this, [this, box] { thresholdBoxChanged(box); });
    connect(tbxCalibration, &QLineEdit::textChanged, this, [this](const QString& text) {
        tbxCalibration->setToolTip(tools::FormatSeconds(text));
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmTimeCalibrate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTimeCalibrate::cmdCancel_Click);
}

void frmTimeCalibrate::load(const QString& threshold, const QString& calibration) {
    // QStringList::value returns an empty string for a missing index, so a caption such as "1:30"
    // leaves the seconds box empty.
    const QStringList parts = threshold.split(u':');
    tbxHours->setText(parts.value(0));
    tbxMinutes->setText(parts.value(1));
    tbxSeconds->setText(parts.value(2));
    tbxCalibration->setText(calibration);
    tbxCalibration->setToolTip(tools::FormatSeconds(calibration));
}

void frmTimeCalibrate::setImageTime(const tools::TimeStamp& t) {
    tbxIDate->setText(tools::DateBoxText(t));
    tbxITime->setText(tools::TimeBoxText(t));
}

void frmTimeCalibrate::setGpsTime(const tools::TimeStamp& t) {
    tbxGPSDate->setText(tools::DateBoxText(t));
    tbxGPSTime->setText(tools::TimeBoxText(t));
}

void frmTimeCalibrate::calcTimeDifference() {
    const std::optional<std::int64_t> seconds = tools::calcTimeDifference(
        tbxIDate->text(), tbxITime->text(), tbxGPSDate->text(), tbxGPSTime->text());
    // When the four boxes do not give a difference, the last calibration stays as it was.
    if (!seconds)
        return;
    tbxCalibration->setText(QString::number(*seconds));
}

void frmTimeCalibrate::thresholdBoxChanged(QLineEdit* box) {
    if (!text::isNumeric(box->text()))
        box->setText(QStringLiteral("0"));
}

void frmTimeCalibrate::cmdOK_Click() {
    emit settingsAccepted(tbxHours->text() + u':' + tbxMinutes->text() + u':' + tbxSeconds->text(),
                          tbxCalibration->text());
    close();
}

void frmTimeCalibrate::cmdCancel_Click() {
    close();
}

} // namespace trekora
