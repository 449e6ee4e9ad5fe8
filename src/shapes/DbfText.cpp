/*
 * Turns user texts into the fixed-width byte texts that dBASE record fields hold, and reads number
 * texts back. parseNumber tries a fast path for plain decimals before the general file-number
 * reader. fieldTextInto uses it for numeric fields and writes character fields byte by byte,
 * falling back to the code page encoder only when a non-ASCII character appears. fieldText and
 * blankText wrap fieldTextInto in a buffer of the field's length.
 */
#include "shapes/DbfText.h"

#include "core/FileNumber.h"
#include "core/TextConventions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace trekora::dbf_text {

namespace {

// Caps the decimals written, however many a field declares.
constexpr int kMaxDecimals = 20;

// Plain decimal texts ("-12.50") are by far the most common; they are read
// without building intermediate strings.
std::optional<double> parsePlainDecimal(QStringView value) {
    char buffer[64];
    const qsizetype n = value.size();
    // Empty texts and texts of 64 characters or more go to the general reader; the limit keeps the
    // copy inside `buffer`.
    if (n == 0 || n >= qsizetype(sizeof buffer))
        return std::nullopt;
    bool digits = false;
    bool point = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value[i].unicode();
        // Only digits, one point and a minus sign in first place pass, so an exponent or a blank
        // sends the text to the general reader; every accepted character is ASCII, so the
        // narrowing cast keeps it.
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else if (!(c == '-' && i == 0))
            return std::nullopt;
        buffer[i] = static_cast<char>(c);
    }
    // A text of only "-" or "." has no digit and is refused here.
    if (!digits)
        return std::nullopt;
    double result = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + n, result);
    // from_chars must consume every byte, so "-12.50" gives -12.5; an infinite result is refused.
    if (error != std::errc() || end != buffer + n || !std::isfinite(result))
        return std::nullopt;
    return result;
}

// Writes `text` right-aligned into the `width` bytes at `out`; false when it
// does not fit.
bool rightAligned(const char* text, qsizetype size, qsizetype width, char* out) {
    if (size > width)
        return false;
    std::fill(out, out + (width - size), ' ');
    std::copy(text, text + size, out + (width - size));
    return true;
}

} // namespace

std::optional<double> parseNumber(QStringView value) {
    if (auto plain = parsePlainDecimal(value))
        return plain;
    return text::fileNumber(value);
}

bool fieldTextInto(const DbfField& field, QStringView value, char* out, CodePage page) {
    const qsizetype width = field.length;
    if (!field.isNumeric()) {
        // Only the first `width` characters are looked at, so a longer ASCII text is cut at the
        // field's length.
        const qsizetype n = std::min(width, value.size());
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t c = value[i].unicode();
            ascii = c < 0x80;
            out[i] = static_cast<char>(c);
        }
        if (ascii) {
            std::fill(out + n, out + width, ' ');
            return true;
        }
        // The first non-ASCII character stops the loop; the bytes already copied are overwritten
        // by the encoded text, which encode limits to `width` bytes.
        const QByteArray bytes = codepage::encode(value, page, width);
        std::copy(bytes.begin(), bytes.end(), out);
        std::fill(out + bytes.size(), out + width, ' ');
        return true;
    }
    const auto number = parseNumber(value);
    if (!number || !std::isfinite(*number))
        return false;
    // With no decimals the number must fit 32 bits; for example, "42" in a 10-byte field becomes
    // eight spaces followed by "42".
    if (field.decimals == 0) {
        const auto integer = text::toInt32(*number);
        if (!integer)
            return false;
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *integer);
        return rightAligned(buffer, result.ptr - buffer, width, out);
    }
    char digits[400];
    const qsizetype size = text::fixedDigits(*number, std::min<int>(field.decimals, kMaxDecimals),
                                             digits, sizeof digits);
    // A zero size from fixedDigits counts as failure, as does a text wider than the field; in both
    // cases `out` is not written.
    return size > 0 && rightAligned(digits, size, width, out);
}

std::optional<QByteArray> fieldText(const DbfField& field, QStringView value, CodePage page) {
    QByteArray out(field.length, ' ');
    if (!fieldTextInto(field, value, out.data(), page))
        return std::nullopt;
    return out;
}

QByteArray blankText(const DbfField& field) {
    if (field.isNumeric())
        if (auto zero = fieldText(field, u"0"))
            return *zero;
    return QByteArray(field.length, ' ');
}

} // namespace trekora::dbf_text
