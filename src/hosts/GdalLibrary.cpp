/*
 * Loads the GDAL shared library the first time it is asked for and resolves each listed function
 * into one table that every later call shares. load runs once, through a function-local static,
 * and its result (the pointers plus the first failure reason) is then returned unchanged, so a
 * failed load is not retried.
 */
#include "hosts/GdalLibrary.h"

#include "hosts/MapError.h"

#include <QLibrary>

namespace trekora::hosts::gdal_library {

namespace {

struct Loaded {
    Functions functions;
    QString reason; // empty when every function was found
};

Loaded load() {
    Loaded loaded;
    // Never unloaded (QLibrary's destructor leaves the library loaded): GDAL
    // keeps drivers and caches until the process ends.
    static QLibrary gdal(QStringLiteral(TREKORA_GDAL_LIBRARY));
    QLibrary* library = &gdal;
    if (!library->load()) {
        loaded.reason = library->errorString();
        return loaded;
    }
// Only the first missing function becomes the reason, but every remaining name is still resolved.
#define TREKORA_GDAL_RESOLVE(name)                                                                 \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(library->resolve(#name));          \
    if (!loaded.functions.name && loaded.reason.isEmpty())                                         \
        loaded.reason = QStringLiteral("%1 has no function " #name).arg(library->fileName());
    TREKORA_GDAL_FUNCTIONS(TREKORA_GDAL_RESOLVE)
#undef TREKORA_GDAL_RESOLVE
    return loaded;
}

const Loaded& loaded() {
    static const Loaded once = load();
    return once;
}

} // namespace

bool available(QString* reason) {
    if (reason)
        *reason = loaded().reason;
    return loaded().reason.isEmpty();
}

const Functions& functions() {
    const Loaded& once = loaded();
    // A non-empty reason, even a single missing function, makes the whole table unusable.
    if (!once.reason.isEmpty())
        throw MapError(map_errors::kWorkspace,
                       QStringLiteral("GDAL could not be loaded: %1").arg(once.reason),
                       QStringLiteral("GDAL"));
    return once.functions;
}

} // namespace trekora::hosts::gdal_library
