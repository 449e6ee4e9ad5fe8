#pragma once

#include "proj/FittingProjection.h"

#include <optional>

namespace trekora {

class GpsTable;
class ProjectionPage;
class StatusPanels;
class frmMain;

// After a download or a load: when the data lie outside the current
// projection's area of use, the status line says so and names the UTM zone
// that fits them; the Projection tab then offers that zone as one button.
// Nothing is changed until the user presses it. Quiet tasks only report a
// warning line on standard error.
void offerFittingProjection(frmMain& window);

// While an offer stands, a click on the status line's message opens the
// Projection tab.
void connectFittingOffer(frmMain& window, StatusPanels& status);
// The Projection tab's button takes the offer, and the tab and the table
// show the new projection.
void connectFittingOffer(frmMain& window, ProjectionPage& page);

// The zone on offer, while the offer stands.
const std::optional<SuggestedSystem>& fittingProjectionOffer();
// Takes back the offer (the projection was chosen another way).
void withdrawFittingProjection();

// The Projection tab's button: makes the offered zone the current
// projection (from the EPSG catalogue) and projects the table into it.
// False, with nothing changed, when nothing is on offer.
bool acceptFittingProjection(GpsTable& table);

} // namespace trekora
