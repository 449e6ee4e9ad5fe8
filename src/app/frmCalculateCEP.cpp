/*
 * Builds the CEP window and runs one calculation per Calculate click. The table's fixes are read
 * first, then a reference point is taken either from the mean of the fixes or from the typed X/Y.
 * The result, the report text and the plot collection are kept in members. The radio buttons and
 * the X/Y boxes decide whether Calculate is enabled. Plot and Save are disabled at the start of
 * each calculation and enabled again only after it succeeds, and Plot only when setMapHost has
 * supplied a host that says it is present.
 */
#include "app/frmCalculateCEP.h"

#include "core/TextConventions.h"
#include "core/UserInteraction.h"
#include "tools/CepInput.h"
#include "tools/CepReport.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace trekora {

frmCalculateCEP::frmCalculateCEP(GpsTable& table, QWidget* parent)
    : QWidget(parent, Qt::Window), m_table(table) {
    setWindowTitle(QStringLiteral("Calculate Circular Error of Probability"));
    // The window frees itself when closed, so no one may keep a pointer to it after Quit or any
    // other close.
    setAttribute(Qt::WA_DeleteOnClose);
    lblTitle =
        new QLabel(QStringLiteral("Specify Known Coordinate Location and click 'Calculate'"));
    optKnown = new QRadioButton(QStringLiteral("Known Coordinate"));
    optKnown->setToolTip(
        QStringLiteral("Assumes Lat/Long unless you select the Projected checkbox"));
    optAverage = new QRadioButton(QStringLiteral("Average XY"));
    lblX = new QLabel(QStringLiteral("X:"));
    tbxX = new QLineEdit;
    lblY = new QLabel(QStringLiteral("Y:"));
    tbxY = new QLineEdit;
    cbxProjected = new QCheckBox(QStringLiteral("Projected"));
    cbxProjected->setToolTip(QStringLiteral(
        "Projected Coordinates Must Match Projection Specified in File=>Set Projection"));
    cmdCalculate = new QPushButton(QStringLiteral("Calculate"));
    cmdPlot = new QPushButton(QStringLiteral("Plot"));
    cmdPlot->setToolTip(QStringLiteral("Plotting only works in ArcMap"));
    // Plot and Save start disabled because nothing has been calculated yet; only a successful
    // cmdCalculate_Click enables them.
    cmdPlot->setEnabled(false);
    cmdSave = new QPushButton(QStringLiteral("Save Report..."));
    cmdSave->setEnabled(false);
    cmdQuit = new QPushButton(QStringLiteral("Quit"));
    tbxResults = new QPlainTextEdit;
    tbxResults->setReadOnly(true);
    tbxResults->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    tbxResults->setMinimumSize(420, 260);

    auto* known = new QGridLayout;
    known->addWidget(optKnown, 0, 0, 1, 2);
    known->addWidget(optAverage, 0, 2);
    known->addWidget(lblX, 1, 0);
    known->addWidget(tbxX, 1, 1);
    known->addWidget(cbxProjected, 1, 2);
    known->addWidget(lblY, 2, 0);
    known->addWidget(tbxY, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdCalculate, cmdPlot, cmdSave})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdQuit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addLayout(known);
    layout->addLayout(buttons);
    layout->addWidget(tbxResults, 1);

    connect(optKnown, &QRadioButton::clicked, this, &frmCalculateCEP::optKnown_Click);
    connect(optAverage, &QRadioButton::clicked, this, &frmCalculateCEP::optAverage_Click);
    connect(tbxX, &QLineEdit::textChanged, this, &frmCalculateCEP::tbxXY_Change);
    connect(tbxY, &QLineEdit::textChanged, this, &frmCalculateCEP::tbxXY_Change);
    connect(cmdCalculate, &QPushButton::clicked, this, &frmCalculateCEP::cmdCalculate_Click);
    connect(cmdPlot, &QPushButton::clicked, this, &frmCalculateCEP::cmdPlot_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmCalculateCEP::cmdSave_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmCalculateCEP::cmdQuit_Click);

    // setChecked does not emit clicked, so optKnown_Click is called directly. It shows the X/Y
    // boxes and sets Calculate's enabled state from what the boxes hold.
    optKnown->setChecked(true);
    optKnown_Click();
}

void frmCalculateCEP::setMapHost(std::function<bool()> present,
                                 std::function<void(const tools::PlotCollection&)> plot) {
    m_hostPresent = std::move(present);
    m_plotOnHost = std::move(plot);
}

void frmCalculateCEP::optKnown_Click() {
    // X, Y and Projected matter only for a known coordinate, so they are shown here and hidden
    // again by optAverage_Click.
    for (QWidget* w : std::initializer_list<QWidget*>{lblX, tbxX, lblY, tbxY, cbxProjected})
        w->setVisible(true);
    tbxXY_Change();
}

void frmCalculateCEP::optAverage_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{lblX, tbxX, lblY, tbxY, cbxProjected})
        w->setVisible(false);
    // The mean needs no typed input, so Calculate is always available in this mode.
    cmdCalculate->setEnabled(true);
}

void frmCalculateCEP::tbxXY_Change() {
    // In Average mode the boxes are hidden, and edits to them must not disable Calculate, so the
    // numeric check applies only while Known is selected.
    if (optKnown->isChecked())
        cmdCalculate->setEnabled(text::isNumeric(tbxX->text()) && text::isNumeric(tbxY->text()));
}

void frmCalculateCEP::showProgress(const QString& text) {
    tbxResults->setPlainText(text);
}

void frmCalculateCEP::cmdCalculate_Click() {
    // Everything from an earlier run is dropped first. A read error or a bad coordinate then
    // leaves no stale plot, result or report, and Plot and Save stay disabled.
    m_plot.reset();
    m_result.reset();
    m_report.clear();
    cmdPlot->setEnabled(false);
    cmdSave->setEnabled(false);
    const tools::CepFixes input = tools::ReadCepFixes(m_table);
    // ReadCepFixes reports its own failure text, which is shown before returning without
    // calculating.
    if (input.error != tools::CepInputError::None) {
        userInteraction().message(input.message, tools::kCepTitle, Buttons::Ok, Icon::Critical);
        return;
    }
    // CalculateCep passes progress text to this callback. The text is shown in the results box
    // until the finished report replaces it.
    const auto progress = [this](const QString& text) { showProgress(text); };
    tools::ReferencePoint reference;
    if (optAverage->isChecked()) {
        reference = tools::AverageReference(tools::MeanAndDeviation(input.fixes));
    } else {
        QString error;
        // The typed X and Y go to KnownReference together with the Projected box. On failure it
        // fills `error`, which is shown, and the calculation stops.
        const std::optional<tools::ReferencePoint> known =
            tools::KnownReference(tbxX->text(), tbxY->text(), cbxProjected->isChecked(), &error);
        if (!known) {
            userInteraction().message(error, tools::kCepTitle, Buttons::Ok, Icon::Critical);
            return;
        }
        reference = *known;
    }
    m_result = tools::CalculateCep(input.fixes, reference, progress);
    m_report =
        tools::CepReportText(*m_result, tools::GeneralDateText(QDateTime::currentDateTime()));
    // m_report keeps its CR LF line ends for cmdSave_Click to write unchanged; only the displayed
    // copy is turned into LF-only text.
    tbxResults->setPlainText(
        QString(m_report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_plot = tools::MakePlotCollection(*m_result);
    cmdSave->setEnabled(true);
    // Plot is enabled only when both host callbacks were set and the host says it is present at
    // this moment.
    if (m_plotOnHost && m_hostPresent && m_hostPresent()) {
        cmdPlot->setEnabled(true);
        cmdPlot->setFocus();
    }
}

void frmCalculateCEP::cmdPlot_Click() {
    // The same conditions are checked again at click time, because the host may have gone since
    // the calculation.
    if (m_plot && m_plotOnHost && m_hostPresent && m_hostPresent())
        m_plotOnHost(*m_plot);
}

void frmCalculateCEP::cmdSave_Click() {
    // Before any successful calculation there is nothing to save, so no dialog opens.
    if (m_report.isEmpty())
        return;
    const FileChoice choice = userInteraction().saveFile(
        {QStringLiteral("Save CEP Report"), QStringLiteral("Text (*.txt)|*.txt"), 1, {}, {}});
    if (!choice.accepted())
        return;
    // Written beside the target and renamed over it: an old report survives
    // a failed save.
    QSaveFile file(choice.path);
    const QByteArray bytes = m_report.toUtf8();
    // A failed open, a short write or a failed commit each show the same message, with QSaveFile's
    // error text appended.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        userInteraction().message(QStringLiteral("Could not save the report to ") + choice.path +
                                      QStringLiteral(": ") + file.errorString(),
                                  tools::kCepTitle, Buttons::Ok, Icon::Critical);
}

void frmCalculateCEP::cmdQuit_Click() {
    // Because of WA_DeleteOnClose, closing also deletes the window.
    close();
}

} // namespace trekora
