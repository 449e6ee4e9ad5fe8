// The command texts Landview (or anyone on the bus) pokes into the program:
// word splitting and command parsing.
#include "hosts/LandviewWords.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const trekora::hosts::LandviewMessage message = trekora::hosts::parseLandviewMessage(text);
    // A known command has its name; anything else may be nameless.
    if (message.command != trekora::hosts::LandviewCommand::Ignored &&
        message.command != trekora::hosts::LandviewCommand::Unknown && message.name.isEmpty())
        __builtin_trap();
    for (qint16 n = -1; n <= 7; ++n) {
        QString copy = text;
        const QString word = trekora::hosts::LV_GetTheWord(copy, n);
        // A word is a piece of the normalised text and holds no comma.
        if (word.size() > copy.size() || word.contains(QLatin1Char(',')))
            __builtin_trap();
    }
    return 0;
}
