// The main window's projection commands: the Properties dialog with its
// Projection tab, the hooks the projection code calls back through, and
// Project / Unproject / Get Projection.
#include "app/frmMain.h"

#include "app/FittingProjectionOffer.h"
#include "app/ProjectionChoice.h"
#include "app/ProjectionMessages.h"
#include "app/ProjectionPage.h"
#include "app/frmProperties.h"

namespace trekora {

// Builds the Properties dialog on first use and reuses it after. Its projection page is made once
// and kept in m_projectionPage. Accept applies the page to the table and then refreshes the grid,
// so the shown coordinates follow the change. The fitting-projection offer is connected only at
// this point.
frmProperties& frmMain::properties() {
    if (!m_properties) {
        m_properties = new frmProperties(*m_table, this);
        connect(m_properties, &frmProperties::fieldsApplied, this, &frmMain::refreshTable);
        auto* page = new ProjectionPage;
        m_projectionPage = page;
        m_properties->setProjectionPage(page);
        m_properties->setProjectionAccept([this, page] {
            page->applyOk(*m_table);
            refreshTable();
        });
        m_properties->setProjectionCancel([page] { page->cancel(); });
        connectFittingOffer(*this, *page);
    }
    return *m_properties;
}

void frmMain::Open_Properties(int tab) {
    frmProperties& dialog = properties();
    // m_projectionPage exists only once properties() has run; the line above guarantees that here,
    // and the check keeps the call harmless otherwise.
    if (m_projectionPage)
        m_projectionPage->showStoredCatalogue();
    dialog.setCurrentTab(tab);
    dialog.open();
}

// The projection code reaches the window only through these callbacks.
void frmMain::installProjectionHooks() {
    ProjectionHooks& hooks = projectionHooks();
    hooks.setMessage = [this](const QString& text) { Set_Msg(text); };
    hooks.setBusy = [this](bool busy) { setBusy(busy); };
    hooks.propertiesVisible = [this] { return m_properties && m_properties->isVisible(); };
    // properties() runs first so the page exists before its list boxes are filled.
    hooks.fillProjectionTab = [this] {
        properties();
        if (m_projectionPage)
            m_projectionPage->loadProjectionListboxes();
    };
    hooks.openProperties = [this](int tab) { Open_Properties(tab); };
}

void frmMain::mnuGetProjection_Click() {
    ShowCurrentProjection(*this);
}

// The table is refreshed after the change so the grid shows the new coordinates.
void frmMain::mnuProject_Click() {
    ProjectCoordinates(*m_table);
    refreshTable();
}

void frmMain::mnuUnproject_Click() {
    UnprojectCoordinates(*m_table);
    refreshTable();
}

} // namespace trekora
