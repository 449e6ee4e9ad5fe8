// The main window's field tools: the CEP calculator, the hot-link window,
// and the click on a record that fills the time calibration dialog.
#include "app/frmMain.h"

#include "app/GpsTableView.h"
#include "app/MapWindowLink.h"
#include "app/frmCalculateCEP.h"
#include "app/frmHotlinking.h"
#include "app/frmTimeCalibrate.h"
#include "table/GpsTable.h"
#include "tools/HotlinkMatch.h"

#include <QAction>

namespace trekora {

void frmMain::connectTools() {
    connect(m_menus.mnuCEP, &QAction::triggered, this, &frmMain::mnuCEP_Click);
    connect(m_menus.mnuHotlink, &QAction::triggered, this, &frmMain::mnuHotlink_Click);
    connect(m_controls.MSFlexGrid1, &GpsTableView::gridCellClicked, this,
            &frmMain::MSFlexGrid1_Click);
}

frmCalculateCEP* frmMain::cepWindow() const {
    return m_cep;
}
frmHotlinking* frmMain::hotlinkWindow() const {
    return m_hotlink;
}

void frmMain::mnuCEP_Click() {
    if (!m_cep) {
        m_cep = new frmCalculateCEP(*m_table, this);
        m_cep->setMapHost([this] { return mapBridge() != nullptr; },
                          [this](const tools::PlotCollection& plot) { plotCep(plot); });
    }
    if (m_options.interactive) {
        m_cep->show();
        m_cep->raise();
        m_cep->activateWindow();
    }
}

void frmMain::mnuHotlink_Click() {
    if (!m_hotlink) {
        m_hotlink = new frmHotlinking(*m_table, this);
        m_hotlink->setTableChanged([this] { refreshTable(); });
        m_hotlink->setHeightsInFeet([this] { return !unitsMeters(); });
    }
    if (m_options.interactive) {
        m_hotlink->show();
        m_hotlink->raise();
        m_hotlink->activateWindow();
    }
}

void frmMain::MSFlexGrid1_Click(int row, int) {
    // With the calibration dialog on screen, a record's time goes to its GPS boxes.
    frmTimeCalibrate* dialog = m_hotlink ? m_hotlink->calibrationOnScreen() : nullptr;
    if (!dialog || row < 1 || row >= m_table->grid().rows())
        return;
    const std::optional<QString> text = tools::RecordTimeText(*m_table, row);
    if (!text)
        return;
    if (const std::optional<tools::TimeStamp> t = tools::RecordTime(*text))
        dialog->setGpsTime(*t);
}

void frmMain::closeToolWindows() {
    // Both windows work on the table: they close before it goes.
    if (m_hotlink)
        m_hotlink->close();
    delete m_hotlink.data();
    if (m_cep)
        m_cep->close();
    delete m_cep.data();
}

} // namespace trekora
