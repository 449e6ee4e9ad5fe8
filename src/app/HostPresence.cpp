/*
 * Builds the title from the fixed prefix plus one "/ name " piece per running host, in a set
 * order. For example, ArcView and a QGIS map host give "Orvane - Garmin / Arcview / QGIS ".
 */
#include "app/HostPresence.h"

namespace trekora {

QString HostPresence::windowTitle() const {
    QString title = QStringLiteral("Orvane - Garmin ");
    if (arcView)
        title += QStringLiteral("/ Arcview ");
    if (landview)
        title += QStringLiteral("/ Landview ");
    if (arcExplorer)
        title += QStringLiteral("/ ArcExplorer ");
    if (arcMap)
        title += QStringLiteral("/ ") + mapHost + u' ';
    return title;
}

} // namespace trekora
