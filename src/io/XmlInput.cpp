/*
 * Delivers a QIODevice's XML as UTF-8, one block per call, appended to a caller's std::string. The
 * first call reads a head of at least 1024 bytes, and chooseEncoding uses it to pick either
 * pass-through or a QStringDecoder, from a byte order mark, wide-encoded "<" bytes or the
 * declaration's encoding name. Later calls either read straight into the string or decode a block
 * and append it re-encoded as UTF-8. fail keeps the message for error() and returns Failed.
 */
#include "io/XmlInput.h"

#include <algorithm>
#include <string_view>

namespace trekora {

namespace {

// True only when `bytes` holds at least prefix.size() bytes and they equal `prefix`; the size test
// keeps the view inside the array.
bool startsWith(const QByteArray& bytes, std::string_view prefix) {
    return bytes.size() >= qsizetype(prefix.size()) &&
           std::string_view(bytes.constData(), prefix.size()) == prefix;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The encoding an XML declaration at the start of `head` names; empty when
// there is none.
QByteArray declaredEncoding(const QByteArray& head) {
    // White space must follow "<?xml", so an instruction such as "<?xml-stylesheet" is not taken
    // for a declaration.
    if (!startsWith(head, "<?xml") || head.size() < 6 || !isSpace(head[5]))
        return {};
    const std::string_view text(head.constData(), size_t(head.size()));
    const size_t end = text.find("?>");
    // Without "?>" in the head, find gives npos and substr keeps the whole head, so the search
    // still runs over what was read.
    const std::string_view declaration = text.substr(0, end);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at += 8;
    while (at < declaration.size() && isSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    while (at < declaration.size() && isSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    // The closing quote must match the opening one; for `encoding = 'latin1'` the result is
    // "latin1", and its characters are not checked.
    const size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos)
        return {};
    return QByteArray(declaration.data() + at + 1, qsizetype(close - at - 1));
}

// Names of encodings whose documents are UTF-8 as they stand (ASCII is a
// subset), and of those a byte-oriented file cannot be in: a file whose
// first bytes are "<?xml" is not UTF-16 or UTF-32, whatever it says.
bool readAsUtf8(const QByteArray& name) {
    // Compared in lower case, so "UTF-8", "Utf8" and "utf-8" all pass through.
    const QByteArray n = name.toLower();
    return n == "utf-8" || n == "utf8" || n == "us-ascii" || n == "ascii" ||
           n.startsWith("utf-16") || n.startsWith("utf-32") || n == "ucs-2" || n == "ucs-4";
}

} // namespace

XmlInput::XmlInput(QIODevice& device, qint64 blockSize)
    : m_device(device), m_blockSize(blockSize) {}

XmlInput::Status XmlInput::fail(const QString& text) {
    m_error = text;
    return Status::Failed;
}

// Data means bytes may have been added, possibly none when a decoder holds back a partial
// character; End means the device is exhausted.
XmlInput::Status XmlInput::append(std::string& out) {
    if (!m_started)
        return first(out);
    if (m_decoder)
        return decode(m_device.read(m_blockSize), out);
    // Without a decoder the block is read straight into out's tail: grow by a full block, read,
    // then shrink to what arrived.
    const size_t before = out.size();
    out.resize(before + size_t(m_blockSize));
    const qint64 got = m_device.read(out.data() + before, m_blockSize);
    out.resize(before + size_t(std::max<qint64>(got, 0)));
    // A zero-byte read counts as End only when the device reports atEnd; otherwise it is a read
    // failure.
    if (got < 0 || (got == 0 && !m_device.atEnd()))
        return fail(m_device.errorString());
    return got == 0 ? Status::End : Status::Data;
}

XmlInput::Status XmlInput::first(std::string& out) {
    m_started = true;
    // Enough to see a byte order mark and the whole XML declaration.
    const QByteArray head = m_device.read(std::max<qint64>(m_blockSize, 1024));
    if (head.isEmpty() && !m_device.atEnd())
        return fail(m_device.errorString());
    qsizetype skip = 0;
    if (!chooseEncoding(head, skip))
        return Status::Failed;
    if (m_decoder)
        return decode(head, out);
    // `skip` drops a UTF-8 byte order mark; a head holding only that mark gives End.
    out.append(head.constData() + skip, size_t(head.size() - skip));
    return head.size() > skip ? Status::Data : Status::End;
}

bool XmlInput::chooseEncoding(const QByteArray& head, qsizetype& skip) {
    using E = QStringConverter::Encoding;
    std::optional<E> wide;
    // UTF-32 is tested before UTF-16 because "\xFF\xFE\0\0" also begins with the UTF-16LE mark
    // "\xFF\xFE"; without a mark, "<" or "<?" in wide units gives the width and byte order.
    if (startsWith(head, "\xEF\xBB\xBF"))
        skip = 3;
    else if (startsWith(head, std::string_view("\0\0\xFE\xFF", 4)) ||
             startsWith(head, std::string_view("\0\0\0<", 4)))
        wide = E::Utf32BE;
    else if (startsWith(head, std::string_view("\xFF\xFE\0\0", 4)) ||
             startsWith(head, std::string_view("<\0\0\0", 4)))
        wide = E::Utf32LE;
    else if (startsWith(head, "\xFE\xFF") || startsWith(head, std::string_view("\0<\0?", 4)))
        wide = E::Utf16BE;
    else if (startsWith(head, "\xFF\xFE") || startsWith(head, std::string_view("<\0?\0", 4)))
        wide = E::Utf16LE;
    if (wide) {
        // For wide encodings `skip` stays 0: the mark is decoded with the text and removed in
        // decode.
        m_decoder.emplace(*wide);
        return true;
    }
    const QByteArray name = declaredEncoding(head.mid(skip));
    if (name.isEmpty() || readAsUtf8(name))
        return true;
    // A name Qt does not know leaves the decoder invalid, and the whole input fails.
    m_decoder.emplace(name.constData());
    if (!m_decoder->isValid()) {
        m_decoder.reset();
        fail(QStringLiteral("Encoding %1 is unsupported").arg(QString::fromLatin1(name)));
        return false;
    }
    return true;
}

XmlInput::Status XmlInput::decode(const QByteArray& raw, std::string& out) {
    // An empty read ends the input only at the device's end; otherwise the read failed.
    if (raw.isEmpty()) {
        if (!m_device.atEnd())
            return fail(m_device.errorString());
        if (m_decoder->hasError())
            return fail(QStringLiteral("Encountered incorrectly encoded content."));
        return Status::End;
    }
    QString text = m_decoder->decode(raw);
    if (m_decoder->hasError())
        return fail(QStringLiteral("Encountered incorrectly encoded content."));
    // The byte order mark is not part of the document.
    if (!m_decodedAny && !text.isEmpty() && text.front() == QChar(0xFEFF))
        text.remove(0, 1);
    // Set only once text came out, so a first block that decodes to nothing still lets a later
    // leading U+FEFF be stripped.
    m_decodedAny = m_decodedAny || !text.isEmpty();
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), size_t(utf8.size()));
    return Status::Data;
}

} // namespace trekora
