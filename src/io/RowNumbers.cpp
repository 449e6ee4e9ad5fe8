#include "io/RowNumbers.h"

#include "core/TextConventions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace trekora::rownumbers {

// A whole number of hundredths as the table writes numbers: "-12.5", "3",
// "0.07".
qsizetype hundredthsText(long long hundredths, char* buffer) {
    char* p = buffer;
    if (hundredths < 0)
        *p++ = '-';
    const unsigned long long magnitude = static_cast<unsigned long long>(std::llabs(hundredths));
    p = std::to_chars(p, buffer + 22, magnitude / 100).ptr;
    const unsigned fraction = unsigned(magnitude % 100);
    if (fraction != 0) {
        *p++ = '.';
        *p++ = char('0' + fraction / 10);
        if (fraction % 10 != 0)
            *p++ = char('0' + fraction % 10);
    }
    return p - buffer;
}

// A coordinate with eight decimals, as text::fixedDigits writes it, by
// integer arithmetic where the rounding is beyond doubt (the scaled value is
// far from a half and small enough to be exact to well within that), which
// is every coordinate a file writes with eight decimals or fewer.
qsizetype coordinateText(double degrees, char* buffer, qsizetype capacity) {
    const double scaled = std::fabs(degrees) * 1e8;
    if (!(scaled < 1e12) || std::fabs(scaled - std::floor(scaled) - 0.5) < 1e-3)
        return text::fixedDigits(degrees, 8, buffer, capacity);
    const auto units = static_cast<unsigned long long>(std::llround(scaled));
    char* p = buffer;
    if (degrees < 0 && units != 0)
        *p++ = '-';
    p = std::to_chars(p, buffer + capacity, units / 100000000).ptr;
    *p++ = '.';
    unsigned long long fraction = units % 100000000;
    for (int i = 7; i >= 0; --i) {
        p[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return p + 8 - buffer;
}

} // namespace trekora::rownumbers
