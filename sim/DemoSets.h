#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace trekora::sim {

// The built-in data sets a simulated unit can hold. Itasca, a walk in a
// Minnesota state park, lies inside the program's default projection
// (NAD83 / UTM zone 15N), so a first download looks right there.
enum class DemoSet {
    Itasca,  // Itasca State Park, Minnesota: the default
    Yosemite // Yosemite Valley, California
};

// "itasca", "yosemite" (any case); std::nullopt for another name.
std::optional<DemoSet> demoSetFromName(const QString& name);
QString demoSetName(DemoSet set);
// Every name, the default first.
QStringList demoSetNames();

} // namespace trekora::sim
