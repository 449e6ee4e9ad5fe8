#pragma once

#include "tools/CepPlot.h"
#include "tools/CepStatistics.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace trekora {

class GpsTable;

// "Calculate Circular Error of Probability": CEP statistics over the
// selected records (all when nothing is selected) around their mean or a
// known coordinate. The statistics are computed in src/tools; this window
// reads its boxes, shows the report and hands the plot to the map host.
class frmCalculateCEP : public QWidget {
    Q_OBJECT
public:
    explicit frmCalculateCEP(GpsTable& table, QWidget* parent = nullptr);

    // The map the plot draws on: `present` tells whether a host is there
    // now, `plot` draws the collection. Without them Plot stays disabled.
    void setMapHost(std::function<bool()> present,
                    std::function<void(const tools::PlotCollection&)> plot);

    // What the last successful calculation produced.
    const std::optional<tools::PlotCollection>& plotCollection() const { return m_plot; }
    const std::optional<tools::CepResult>& result() const { return m_result; }
    // The report of the last calculation, lines ending in CR LF.
    const QString& report() const { return m_report; }

    QLabel* lblTitle = nullptr;
    QRadioButton* optKnown = nullptr;
    QRadioButton* optAverage = nullptr;
    QLabel* lblX = nullptr;
    QLineEdit* tbxX = nullptr;
    QLabel* lblY = nullptr;
    QLineEdit* tbxY = nullptr;
    QCheckBox* cbxProjected = nullptr;
    QPushButton* cmdCalculate = nullptr;
    QPushButton* cmdPlot = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdQuit = nullptr;
    QPlainTextEdit* tbxResults = nullptr;

public slots:
    void cmdCalculate_Click();
    void cmdPlot_Click();
    void cmdSave_Click();
    void cmdQuit_Click();
    void optKnown_Click();
    void optAverage_Click();
    void tbxXY_Change();

private:
    void showProgress(const QString& text);

    GpsTable& m_table;
    std::function<bool()> m_hostPresent;
    std::function<void(const tools::PlotCollection&)> m_plotOnHost;
    std::optional<tools::PlotCollection> m_plot;
    std::optional<tools::CepResult> m_result;
    QString m_report;
};

} // namespace trekora
