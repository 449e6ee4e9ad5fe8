/*
 * Builds a dialog for choosing one layer from a list of names. OK is enabled only while a row is
 * selected. OK or a double click stores the current row and accepts; Cancel clears the choice and
 * rejects. choose runs the dialog modally and returns whatever was stored.
 */
#include "app/frmLandviewLayerSelection.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace trekora {

frmLandviewLayerSelection::frmLandviewLayerSelection(const QStringList& names, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmLandviewLayerSelection"));
    setWindowTitle(QStringLiteral("Landview Layer Selection"));
    ActiveLayers = new QListWidget(this);
    ActiveLayers->setObjectName(QStringLiteral("ActiveLayers"));
    ActiveLayers->addItems(names);
    cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdClose = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // OK starts disabled because nothing is selected yet.
    cmdOK->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ActiveLayers);
    layout->addLayout(buttons);

    connect(ActiveLayers, &QListWidget::itemSelectionChanged, this,
            &frmLandviewLayerSelection::ActiveLayers_Click);
    connect(ActiveLayers, &QListWidget::itemDoubleClicked, this,
            &frmLandviewLayerSelection::cmdOK_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmLandviewLayerSelection::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmLandviewLayerSelection::cmdClose_Click);
}

void frmLandviewLayerSelection::ActiveLayers_Click() {
    // OK needs both a current row and a non-empty selection.
    cmdOK->setEnabled(ActiveLayers->currentRow() >= 0 && !ActiveLayers->selectedItems().isEmpty());
}

void frmLandviewLayerSelection::cmdOK_Click() {
    if (ActiveLayers->selectedItems().isEmpty())
        return;
    // The stored value is the row, which is an index into the names passed in.
    m_chosen = ActiveLayers->currentRow();
    accept();
}

void frmLandviewLayerSelection::cmdClose_Click() {
    m_chosen.reset();
    reject();
}

std::optional<int> frmLandviewLayerSelection::choose(const QStringList& names, QWidget* parent) {
    // Closing with Escape or the close box rejects without cmdClose_Click, but m_chosen starts
    // empty, so the result is still std::nullopt.
    frmLandviewLayerSelection dialog(names, parent);
    dialog.exec();
    return dialog.chosen();
}

} // namespace trekora
