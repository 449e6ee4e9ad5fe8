/*
 * Checks and rewrites XML character data held as UTF-8. checkUtf8 reports how many leading bytes
 * are good XML characters and why it stopped, taking eight printable ASCII bytes per step where it
 * can. decode turns raw text or attribute bytes into their value by replacing references and
 * folding line ends. countLines and utf16Length measure bytes so that callers can report
 * positions.
 */
#include "io/XmlText.h"

#include "core/Utf8Sequence.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace trekora::xmltext {

namespace {

// kOnes times n repeats byte n in all eight lanes of a word; kHighBits is the top bit of each
// lane.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes that are all printable ASCII: the common case, checked a word
// at a time.
bool plainWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const bool ascii = (word & kHighBits) == 0;
    // Subtracting 0x20 per lane sets a lane's top bit when its byte is below 0x20 (0x0A becomes
    // 0xEA); ~word masks out bytes whose own top bit was set. A borrow can only start at a byte
    // below 0x20, so any set bit means a control byte.
    const bool control = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    return ascii && !control;
}

// Length of the UTF-8 sequence at `p` (at most `left` bytes there), 0 when
// it is bad; `incomplete` when it is cut off by the end of the bytes.
size_t sequence(const unsigned char* p, size_t left, bool& incomplete, char32_t& code) {
    const Utf8Sequence s = decodeUtf8Sequence(p, left);
    incomplete = s.incomplete;
    code = s.code;
    return s.length;
}

// Tab, line feed, carriage return and everything from space up, except surrogates, U+FFFE, U+FFFF
// and values above U+10FFFF.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Picks 1 to 4 bytes by the code point's size; U+00E9 gives 0xC3 0xA9. Callers pass only values
// that passed isXmlChar.
void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character a reference's name (between "&" and ";") stands for.
bool reference(std::string_view name, std::string& out, QString& error) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& [entity, character] : kEntities)
        if (name == entity) {
            out += character;
            return true;
        }
    if (name.empty() || name[0] != '#') {
        error = QStringLiteral("Entity '%1' not declared.")
                    .arg(QString::fromUtf8(name.data(), qsizetype(name.size())));
        return false;
    }
    // Only a lowercase 'x' marks hexadecimal: "#x41" and "#65" both give 'A', while "#X41" fails
    // because from_chars stops at 'X'.
    const bool hex = name.size() > 1 && name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // Rejects "#" or "#x" with no digits, numbers too large for 32 bits, trailing characters as in
    // "#12a", and code points such as "#0" that XML does not allow.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        !isXmlChar(code)) {
        error = QStringLiteral("Invalid character reference.");
        return false;
    }
    appendUtf8(code, out);
    return true;
}

} // namespace

// The returned count is the offset of the first problem, so a caller can keep every byte before
// it.
Check checkUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        // A word holding any control byte falls to the byte-by-byte path, which advances one byte
        // and then tries a whole word again.
        if (i + 8 <= n && plainWord(bytes.data() + i)) {
            i += 8;
            continue;
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return {i, Problem::BadCharacter};
            ++i;
            continue;
        }
        bool incomplete = false;
        char32_t code = 0;
        const size_t length = sequence(p + i, n - i, incomplete, code);
        // A sequence cut off by the end of `bytes` is reported first, so a streaming caller can
        // wait for more bytes.
        if (incomplete)
            return {i, Problem::Incomplete};
        if (length == 0)
            return {i, Problem::BadEncoding};
        // U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters.
        if (code == 0xFFFE || code == 0xFFFF)
            return {i, Problem::BadCharacter};
        i += length;
    }
    return {n, Problem::None};
}

QString problemText(Problem problem) {
    return problem == Problem::BadCharacter
               ? QStringLiteral("Invalid XML character.")
               : QStringLiteral("Encountered incorrectly encoded content.");
}

bool decode(std::string_view raw, bool attribute, std::string& out, QString& error,
            size_t& errorAt) {
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '&') {
            // Set at each '&', so on failure it marks the start of the reference being read.
            errorAt = i;
            // The name runs to the next ';': in "&lt;x" it is "lt", and i then moves past the ';'.
            const size_t semicolon = raw.find(';', i + 1);
            if (semicolon == std::string_view::npos) {
                error = QStringLiteral("Unterminated entity reference.");
                return false;
            }
            if (!reference(raw.substr(i + 1, semicolon - i - 1), out, error))
                return false;
            i = semicolon + 1;
        } else if (c == '\r') {
            // "\r\n" and a lone "\r" are one line end.
            out += attribute ? ' ' : '\n';
            // "a\r\nb" gives "a\nb" in text and "a b" in an attribute.
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return true;
}

qint64 countLines(std::string_view bytes) {
    // A line is far longer than a call of memchr costs.
    if (bytes.empty())
        return 0;
    qint64 lines = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))))) {
        ++lines;
        ++p;
    }
    // With no '\r', the count of "\n" is final; otherwise each '\r' not followed by '\n' adds one,
    // e.g. "a\r\nb\rc\n" gives 2 + 1 = 3.
    if (bytes.find('\r') == std::string_view::npos)
        return lines;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            ++lines;
    return lines;
}

// Each byte that is not a continuation byte starts a character, and a lead byte from 0xF0 up adds
// a second unit for the surrogate pair: C3 A9 counts 1, F0 9F 98 80 counts 2.
qint64 utf16Length(std::string_view bytes) {
    qint64 units = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

} // namespace trekora::xmltext
