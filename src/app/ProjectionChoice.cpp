/*
 * Bridges projection loading and the first-use question to the windows through a single hooks
 * object that the main window fills in. Each hook is checked before it is called, so the routines
 * also run headless.
 */
#include "app/ProjectionChoice.h"

#include "core/UserInteraction.h"
#include "proj/CurrentProjection.h"
#include "table/TableHost.h"

namespace trekora {

namespace {

// Helpers that skip silently when the hook is unset.
void showMessage(const QString& text) {
    if (projectionHooks().setMessage)
        projectionHooks().setMessage(text);
}

void showBusy(bool busy) {
    if (projectionHooks().setBusy)
        projectionHooks().setBusy(busy);
}

} // namespace

ProjectionHooks& projectionHooks() {
    static ProjectionHooks hooks;
    return hooks;
}

bool LoadProjections(const QString& catalogueName) {
    showBusy(true);
    showMessage(QStringLiteral("Loading projections"));
    // The busy state is cleared before any message box appears.
    const CatalogueLoad load = readProjectionCatalogue(catalogueName);
    showBusy(false);
    if (!load.loaded) {
        // Clears the "Loading projections" text before the error is shown.
        showMessage({});
        userInteraction().message(QStringLiteral("Could not find projections file located at ") +
                                      load.path,
                                  QString(), Buttons::Ok);
        return false;
    }
    PromptForDefaultProjection();
    return true;
}

void PromptForDefaultProjection() {
    if (CurrentProjection::isChosen())
        return;
    const auto& hooks = projectionHooks();
    // Skips the question while the Properties dialog is already open, since the user is choosing
    // there.
    if (hooks.propertiesVisible && hooks.propertiesVisible())
        return;
    if (hooks.unattended && hooks.unattended())
        return;
    const QString epsg = QStringLiteral("epsg");
    // Stores 4326 first, so a No answer leaves a chosen projection and the question is not
    // repeated.
    CurrentProjection::choose(QStringLiteral("4326"), epsg);
    if (hooks.fillProjectionTab)
        hooks.fillProjectionTab();
    const Answer answer = userInteraction().question(
        QStringLiteral("Would you like to use the Default Projection (NAD83 - UTM Zone 15)?  "
                       "Answering NO ") +
            QStringLiteral("will allow you to select a different projection."),
        QStringLiteral("Set Default Projection"));
    // Yes replaces the interim 4326 with the default code; No opens Properties at tab 0.
    if (answer == Answer::Yes)
        CurrentProjection::choose(CurrentProjection::defaultCode(), epsg);
    else if (hooks.openProperties)
        hooks.openProperties(0);
}

void ShowCurrentProjection(TableHost& host) {
    const QString name = getProjectionName();
    host.setMessage(QStringLiteral("Projection: ") + name);
    userInteraction().message(name, QStringLiteral("Current Projection"));
}

} // namespace trekora
