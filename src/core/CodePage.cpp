/*
 * Converts between text and bytes in five code pages, and maps each page to and from .cpg names
 * and language driver bytes. UTF-8 and Latin-1 use Qt's converters and Windows-1252 uses the ansi
 * helpers. The two DOS pages use the tables here: decoding indexes them by byte, and encoding uses
 * a reverse lookup built from them on first use. canEncode is a trial run of encode.
 */
#include "core/CodePage.h"

#include "core/AnsiCodePage.h"
#include "core/Utf8Sequence.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace trekora::codepage {

namespace {

using HighHalf = std::array<char16_t, 128>;

// Characters of bytes 0x80 ... 0xFF of the DOS pages.
constexpr HighHalf kIbm437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
constexpr HighHalf kIbm850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Only the two DOS pages have a table, and every other page returns null, so callers reach this
// only for those two.
const HighHalf* highHalf(CodePage page) {
    switch (page) {
    case CodePage::Ibm437:
        return &kIbm437;
    case CodePage::Ibm850:
        return &kIbm850;
    default:
        return nullptr;
    }
}

// The byte of `c` in one of the DOS pages, if it has one.
std::optional<char> dosByte(const HighHalf& half, char32_t c) {
    // Bytes below 0x80 are ASCII in both DOS pages, so only higher characters need the table.
    if (c < 0x80)
        return char(c);
    // There is one reverse map per table, keyed by the table's address and filled on the first
    // lookup into it. If a character appeared at two indexes, insert would keep the later byte.
    static QHash<const HighHalf*, QHash<char32_t, char>> reverse;
    auto& map = reverse[&half];
    if (map.isEmpty())
        for (int i = 0; i < 128; ++i)
            map.insert(half[size_t(i)], char(0x80 + i));
    const auto it = map.constFind(c);
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

// The bytes of one character (code point) in `page`, empty when it has none.
QByteArray characterBytes(char32_t c, CodePage page) {
    switch (page) {
    case CodePage::Utf8: {
        const char32_t units[1] = {c};
        return QString::fromUcs4(units, 1).toUtf8();
    }
    case CodePage::Latin1:
        // Latin-1 bytes equal the first 256 code points, so anything above U+00FF has no byte.
        return c <= 0xFF ? QByteArray(1, char(c)) : QByteArray();
    case CodePage::Windows1252: {
        // A character outside the BMP cannot be a single QChar, so it has no Windows-1252 byte.
        if (c > 0xFFFF)
            return {};
        const char byte = ansi::toByte(QChar(char16_t(c)));
        // A '?' from ansi::toByte for any character other than '?' itself is taken as having no
        // byte.
        return byte == '?' && c != u'?' ? QByteArray() : QByteArray(1, byte);
    }
    case CodePage::Ibm437:
    case CodePage::Ibm850: {
        const auto byte = dosByte(*highHalf(page), c);
        return byte ? QByteArray(1, *byte) : QByteArray();
    }
    }
    return {};
}

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QString decode(QByteArrayView bytes, CodePage page) {
    switch (page) {
    case CodePage::Windows1252:
        return ansi::toUnicode(bytes);
    case CodePage::Utf8:
        return QString::fromUtf8(bytes);
    case CodePage::Latin1:
        return QString::fromLatin1(bytes);
    case CodePage::Ibm437:
    case CodePage::Ibm850: {
        const HighHalf& half = *highHalf(page);
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            // Each byte gives exactly one UTF-16 unit, so the string is as long as the byte count.
            text[i] = b < 0x80 ? QChar(b) : QChar(half[b - 0x80]);
        }
        return text;
    }
    }
    return {};
}

QByteArray encode(QStringView text, CodePage page, qsizetype maxBytes, bool* lossless) {
    if (lossless)
        *lossless = true;
    // A negative maxBytes means no limit. Four bytes per UTF-16 unit is more than any of these
    // pages needs, so this limit is never reached.
    const qsizetype limit = maxBytes < 0 ? text.size() * 4 : maxBytes;
    if (isAscii(text))
        return text.left(limit).toLatin1();
    QByteArray out;
    out.reserve(std::min(limit, text.size() * 4));
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        // A surrogate pair is encoded as one code point, while a lone surrogate goes on as its own
        // unit.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        QByteArray bytes = characterBytes(c, page);
        if (bytes.isEmpty()) {
            // The "?" counts toward the limit like any other byte.
            bytes = "?";
            if (lossless)
                *lossless = false;
        }
        // Encoding stops before the first character that would cross the limit, so a multi-byte
        // character is never split. With limit 5, "aé€" in UTF-8 takes 1 + 2 bytes, and the 3
        // bytes of € would make 6, so 3 bytes come back. Cutting the text short does not clear
        // *lossless.
        if (out.size() + bytes.size() > limit)
            break;
        out += bytes;
        i += units;
    }
    return out;
}

bool looksLikeUtf8(QByteArrayView bytes) {
    bool beyondAscii = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const Utf8Sequence s = decodeUtf8Sequence(
            reinterpret_cast<const unsigned char*>(bytes.data()) + i, size_t(bytes.size() - i));
        // A single invalid sequence, or one cut off by the end of the bytes, makes the whole input
        // fail.
        if (s.length == 0)
            return false;
        const auto length = qsizetype(s.length);
        beyondAscii = true;
        i += length;
    }
    // Empty or pure ASCII input returns false, since it holds no multi-byte sequence to judge by.
    return beyondAscii;
}

bool canEncode(QStringView text, CodePage page) {
    // UTF-8 holds every character and ASCII is the same in all these pages, so neither case needs
    // a trial encoding.
    if (page == CodePage::Utf8 || isAscii(text))
        return true;
    bool lossless = true;
    encode(text, page, -1, &lossless);
    return lossless;
}

std::optional<CodePage> fromCpg(QByteArrayView cpgText) {
    QByteArray name = QByteArray(cpgText.data(), cpgText.size()).trimmed().toUpper();
    // Case, spaces, hyphens and underscores are ignored: " windows-1252 " becomes "WINDOWS1252"
    // and "UTF-8" becomes "UTF8". Each name cpgText writes reads back as the same page.
    name.replace(' ', "").replace('-', "").replace('_', "");
    if (name == "UTF8" || name == "65001")
        return CodePage::Utf8;
    if (name == "1252" || name == "ANSI1252" || name == "CP1252" || name == "WINDOWS1252")
        return CodePage::Windows1252;
    if (name == "88591" || name == "ISO88591" || name == "LATIN1" || name == "28591")
        return CodePage::Latin1;
    if (name == "437" || name == "CP437" || name == "OEM437" || name == "IBM437")
        return CodePage::Ibm437;
    if (name == "850" || name == "CP850" || name == "OEM850" || name == "IBM850")
        return CodePage::Ibm850;
    return std::nullopt;
}

std::optional<CodePage> fromLanguageDriver(std::uint8_t driver) {
    switch (driver) {
    // Several driver bytes read as Windows-1252. Any byte not listed, 0x00 included, gives
    // nothing.
    case 0x01:
        return CodePage::Ibm437;
    case 0x02:
        return CodePage::Ibm850;
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59:
        return CodePage::Windows1252;
    default:
        return std::nullopt;
    }
}

QByteArray cpgText(CodePage page) {
    switch (page) {
    case CodePage::Windows1252:
        return "1252";
    case CodePage::Utf8:
        return "UTF-8";
    case CodePage::Latin1:
        return "ISO-8859-1";
    case CodePage::Ibm437:
        return "437";
    case CodePage::Ibm850:
        return "850";
    }
    return {};
}

std::uint8_t languageDriver(CodePage page) {
    switch (page) {
    case CodePage::Windows1252:
    case CodePage::Latin1:
        // Latin-1 writes the same driver byte as Windows-1252, so fromLanguageDriver reads it back
        // as Windows-1252 rather than Latin-1.
        return 0x57;
    case CodePage::Utf8:
        return 0x00; // no language driver stands for UTF-8: the .cpg says it
    case CodePage::Ibm437:
        return 0x01;
    case CodePage::Ibm850:
        return 0x02;
    }
    return 0;
}

std::optional<CodePage> fromName(const QString& name) {
    // Only UTF-8 and Windows-1252 are recognised here, by trimmed, case-insensitive name; the
    // other pages give nothing.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return CodePage::Utf8;
    if (n == QLatin1String("1252") || n == QLatin1String("windows-1252") ||
        n == QLatin1String("cp1252"))
        return CodePage::Windows1252;
    return std::nullopt;
}

} // namespace trekora::codepage
