// The gpslimits file: receiver models and their point limits.
#include "hosts/GpsLimits.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& model : {QString(), QStringLiteral("eTrex Legend")}) {
        const auto limits = trekora::hosts::parseGpsLimits(text, model);
        if (limits && (std::isnan(limits->waypoints) || std::isnan(limits->tracks)))
            __builtin_trap();
    }
    // The model is a trimmed piece of the description.
    const QString model = trekora::hosts::receiverModel(text);
    if (model.size() > text.size())
        __builtin_trap();
    return 0;
}
