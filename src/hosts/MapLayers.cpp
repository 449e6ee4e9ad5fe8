/*
 * Finds a feature class's field by name, ignoring case, returning the first matching index or -1.
 */
#include "hosts/MapLayers.h"

namespace trekora::hosts {

int FeatureClassInfo::findField(const QString& name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace trekora::hosts
