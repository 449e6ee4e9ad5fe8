#pragma once

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trekora {

// "Unknown Data Frame Units": asks how many metres one unit of the map is
// when the map's coordinate system does not say.
class frmDataFrameUnits : public QDialog {
    Q_OBJECT
public:
    explicit frmDataFrameUnits(QWidget* parent = nullptr);

    // Shows the dialog modally; the metres per unit on OK, nothing on Cancel.
    std::optional<double> ask();
    // The metres per unit the box holds now.
    double metresPerUnit() const;

    QLabel* lblPrompt = nullptr;
    QComboBox* cbxUnits = nullptr;
    QLineEdit* tbxMetersPerUnit = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cbxUnits_Click();
    void tbxMetersPerUnit_Change();
};

} // namespace trekora
