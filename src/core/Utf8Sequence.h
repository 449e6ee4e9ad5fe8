#pragma once

#include <cstddef>

// One UTF-8 sequence read strictly: no overlong forms, no surrogates,
// nothing above U+10FFFF. Shared by the code page detection and the XML
// reader so that both refuse the same bytes.
namespace trekora {

struct Utf8Sequence {
    std::size_t length = 0; // 0: not a valid sequence
    char32_t code = 0;
    bool incomplete = false; // valid so far, but cut off by the end of the bytes
};

// The sequence that starts at `p`, of which `left` bytes are there (at
// least one). ASCII is a sequence of length 1.
inline Utf8Sequence decodeUtf8Sequence(const unsigned char* p, std::size_t left) {
    Utf8Sequence s;
    const unsigned char lead = p[0];
    char32_t smallest = 0;
    if (lead < 0x80) {
        s.length = 1;
        s.code = lead;
        return s;
    }
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        s.code = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        s.code = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        s.code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return s;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= left) {
            s.incomplete = true;
            return s;
        }
        if ((p[i] & 0xC0) != 0x80)
            return s;
        s.code = (s.code << 6) | (p[i] & 0x3F);
    }
    if (s.code < smallest || s.code > 0x10FFFF || (s.code >= 0xD800 && s.code <= 0xDFFF))
        return s;
    s.length = length;
    return s;
}

} // namespace trekora
