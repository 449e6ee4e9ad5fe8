#pragma once

#include <QString>
#include <functional>

namespace trekora {

class TableHost;

// The window side of the current projection: loading the catalogue, the
// first-use question and the Get Projection box. The projection layer only
// reads and stores; everything the user sees or answers is here.

// What these routines need from the windows: the main window's status line
// and pointer, and the Properties dialog. The main window fills these in at
// start; unset ones do nothing (headless modes, tests).
struct ProjectionHooks {
    std::function<void(const QString&)> setMessage;
    std::function<void(bool)> setBusy;
    // True while the Properties dialog is on screen.
    std::function<bool()> propertiesVisible;
    // Fills the Projection tab from the catalogue (loadProjectionListboxes).
    std::function<void()> fillProjectionTab;
    // Open_Properties(tab index).
    std::function<void(int)> openProperties;
    // True when nobody can answer (quiet tasks): the first-use question is
    // not asked and nothing is stored; the unset projection reads as 4326.
    std::function<bool()> unattended;
};
ProjectionHooks& projectionHooks();

// Reads the catalogue "epsg" or "esri" and rebuilds the catalogue tables;
// then asks for a default projection on first use. A missing file is
// reported and leaves the catalogue empty; returns false then.
bool LoadProjections(const QString& catalogueName);

// The first-use prompt: when no projection was ever chosen, offer the
// default one or open the Projection tab.
void PromptForDefaultProjection();

// The Get Projection command: the name on the status line and in a box.
void ShowCurrentProjection(TableHost& host);

} // namespace trekora
