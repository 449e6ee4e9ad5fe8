// The layer list Landview writes into the exchange folder.
#include "hosts/LandviewFiles.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (trekora::hosts::parseLayerList(content).size() > 15)
        __builtin_trap();
    return 0;
}
