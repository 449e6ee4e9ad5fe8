/*
 * A modal dialog that asks how many metres one map unit is. Meters fills the box with 1 and Feet
 * with 0.3048; both leave it read-only. Other clears the box and lets the user type a factor.
 * Typing that is not numeric is cut back to its leading number. ask() runs the dialog and returns
 * the box's value on OK.
 */
#include "app/frmDataFrameUnits.h"

#include "core/TextConventions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trekora {

frmDataFrameUnits::frmDataFrameUnits(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Unknown Data Frame Units"));
    setModal(true);
    lblPrompt = new QLabel(QStringLiteral("Please Specify Data Frame Data Units Below:"));
    cbxUnits = new QComboBox;
    cbxUnits->addItems({QStringLiteral("Meters"), QStringLiteral("Feet"), QStringLiteral("Other")});
    tbxMetersPerUnit = new QLineEdit;
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data Units:"), cbxUnits);
    form->addRow(QStringLiteral("Meters per Unit"), tbxMetersPerUnit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(cbxUnits, &QComboBox::currentIndexChanged, this, &frmDataFrameUnits::cbxUnits_Click);
    // textEdited fires only on typing, not on setText, so the texts set by cbxUnits_Click and
    // tbxMetersPerUnit_Change do not call this handler again.
    connect(tbxMetersPerUnit, &QLineEdit::textEdited, this,
            &frmDataFrameUnits::tbxMetersPerUnit_Change);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Adding items to the empty combo already made index 0 current, so this emits no change.
    // cbxUnits_Click is therefore called directly to put "1" in the box and make it read-only.
    cbxUnits->setCurrentIndex(0);
    cbxUnits_Click();
}

void frmDataFrameUnits::cbxUnits_Click() {
    switch (cbxUnits->currentIndex()) {
    case 0:
        tbxMetersPerUnit->setText(QStringLiteral("1"));
        break;
    case 1:
        tbxMetersPerUnit->setText(QStringLiteral("0.3048"));
        break;
    default:
        tbxMetersPerUnit->clear();
        break;
    }
    // Only Other (index 2) can be edited, so the fixed factors for Meters and Feet cannot be
    // altered.
    tbxMetersPerUnit->setReadOnly(cbxUnits->currentIndex() != 2);
}

void frmDataFrameUnits::tbxMetersPerUnit_Change() {
    const QString t = tbxMetersPerUnit->text();
    // Empty text is left alone so the user can clear the box and start again; numeric text is kept
    // exactly as typed.
    if (t.isEmpty() || text::isNumeric(t))
        return;
    // Only the leading number of what was typed stays.
    tbxMetersPerUnit->setText(text::numberText(text::val(t)));
}

double frmDataFrameUnits::metresPerUnit() const {
    // The value is read when called, so it follows edits made after the dialog closed.
    return text::val(tbxMetersPerUnit->text());
}

std::optional<double> frmDataFrameUnits::ask() {
    // Cancel and closing the window both give a result other than Accepted, and both return no
    // value.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return metresPerUnit();
}

} // namespace trekora
