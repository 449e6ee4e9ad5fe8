/*
 * Holds at most one suggested zone, in a function-local static that every caller shares.
 * offerFittingProjection replaces it after data arrive. The two connections let a click on the
 * status message open Open_Properties(0), and let the tab's button call acceptFittingProjection.
 * Both withdrawFittingProjection and a successful accept clear it.
 */
#include "app/FittingProjectionOffer.h"

#include "app/ProjectionChoice.h"
#include "app/ProjectionMessages.h"
#include "app/ProjectionPage.h"
#include "app/StatusPanels.h"
#include "app/frmMain.h"
#include "proj/CurrentProjection.h"
#include "proj/ProjectionCatalogue.h"
#include "table/GpsTable.h"

namespace trekora {

namespace {

std::optional<SuggestedSystem>& offer() {
    static std::optional<SuggestedSystem> pending;
    return pending;
}

} // namespace

void offerFittingProjection(frmMain& window) {
    // Cleared first, so an offer made for earlier data never outlives a new download or load, even
    // when the new data need no offer.
    offer().reset();
    const auto advice = adviseOnTable(window.table());
    if (!advice || !advice->outside)
        return;
    // Quiet runs get only the warning line and store no offer, so nothing waits for a button
    // press.
    if (window.quietMode()) {
        window.quietReport(advice->warning());
        return;
    }
    offer() = advice->suggestion;
    window.Set_Msg(advice->message());
}

void connectFittingOffer(frmMain& window, StatusPanels& status) {
    // The offer is checked at click time, so a click after the offer was taken or withdrawn does
    // nothing.
    QObject::connect(&status, &StatusPanels::messageClicked, &window, [&window] {
        if (offer())
            window.Open_Properties(0);
    });
}

void connectFittingOffer(frmMain& window, ProjectionPage& page) {
    QObject::connect(&page, &ProjectionPage::fittingProjectionChosen, &window, [&window, &page] {
        if (acceptFittingProjection(window.table()))
            page.loadProjectionListboxes();
        // The table is refreshed whether or not the offer was taken.
        window.refreshTable();
    });
}

const std::optional<SuggestedSystem>& fittingProjectionOffer() {
    return offer();
}

void withdrawFittingProjection() {
    offer().reset();
}

bool acceptFittingProjection(GpsTable& table) {
    // Copied before the reset below, so the chosen code survives it.
    const std::optional<SuggestedSystem> chosen = offer();
    if (!chosen)
        return false;
    const QString epsg = QStringLiteral("epsg");
    // The zone is chosen from the EPSG catalogue, which is loaded unless it is already the current
    // one. A failed load returns false and leaves the offer standing.
    if (ProjectionCatalogue::instance().fileName() != epsg && !LoadProjections(epsg))
        return false;
    offer().reset();
    CurrentProjection::choose(chosen->code, epsg);
    table.host().setMessage(QStringLiteral("Projection: ") + getProjectionName());
    Project_Table(table, true);
    return true;
}

} // namespace trekora
