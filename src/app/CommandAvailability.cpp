/*
 * Keeps one table of commands, each with a built flag and the names of the window controls it
 * drives, and answers lookups by scanning that table in order. A command missing from the table
 * counts as built and has no controls. The unavailable controls are those of every entry not yet
 * built.
 */
#include "app/CommandAvailability.h"

#include <initializer_list>

namespace trekora::CommandAvailability {

namespace {

struct Switch {
    Command command;
    bool built;
    std::initializer_list<const char*> controls;
};

// One line per command; set `built` once its window exists.
const Switch kSwitches[] = {
    {Command::CalculateCep, true, {"mnuCEP"}},
    {Command::ImageHotlinks, true, {"mnuHotlink"}},
    {Command::ScreenShot, true, {"mnuScreenShot"}},
    {Command::RealTimeTracking, true, {"mnuStartRT", "mnuStopRT"}},
    {Command::NmeaViewer, true, {"mnuNMEA"}},
};

const Switch* find(Command command) {
    for (const Switch& s : kSwitches)
        if (s.command == command)
            return &s;
    return nullptr;
}

} // namespace

bool isBuilt(Command command) {
    const Switch* s = find(command);
    return !s || s->built;
}

QStringList controlsOf(Command command) {
    QStringList names;
    if (const Switch* s = find(command))
        for (const char* name : s->controls)
            names << QString::fromLatin1(name);
    return names;
}

bool isAvailable(const QString& controlName) {
    // The unavailable list is rebuilt on each call. A control that no entry names is always
    // available.
    return !unavailableControls().contains(controlName);
}

QStringList unavailableControls() {
    QStringList names;
    for (const Switch& s : kSwitches)
        if (!s.built)
            names << controlsOf(s.command);
    return names;
}

} // namespace trekora::CommandAvailability
