/*
 * Turns a device's bytes into XML tokens, one per call of next(). fill drops the consumed prefix
 * of m_buffer and appends a block from XmlInput, and validate then moves m_available over bytes
 * found to be good characters, so parsers only read [m_pos, m_available). Each parse method
 * returns More when its token is not yet complete, leaving m_pos unchanged so that next() can
 * refill and parse the same token again; Skip when markup was passed over; and Done with names,
 * attributes and text as views into m_buffer or m_scratch, which later calls may overwrite. Open
 * element names share m_names, with offsets in m_open, and namespace bindings form a stack that
 * closeElement trims. A fault stays: later calls return Failed.
 */
#include "io/XmlTokenizer.h"

#include "io/XmlText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace trekora {

namespace {

// Every byte from 0x80 up counts, so non-ASCII names are taken as UTF-8 without checking which
// characters they hold.
constexpr bool nameStartByte(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
constexpr bool nameByte(int c) {
    return nameStartByte(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
// Bytes an attribute value cannot simply be taken with.
constexpr bool valueSpecialByte(int c) {
    // Any of these makes parseAttributes decode the value; '<' is refused there.
    return c == '&' || c == '<' || c == '\r' || c == '\n' || c == '\t';
}

// Built at compile time, so each byte costs one table read when a name is scanned.
template <bool (*Test)(int)> constexpr std::array<bool, 256> byteTable() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = Test(c);
    return table;
}

constexpr auto kNameStart = byteTable<nameStartByte>();
constexpr auto kName = byteTable<nameByte>();
constexpr auto kValueSpecial = byteTable<valueSpecialByte>();

// resolve binds the "xml" prefix to this without any declaration.
const std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
// Far more than any document declares, few enough to search for each element.
constexpr size_t kMaxBindings = 256;

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

unsigned char byte(char c) {
    return static_cast<unsigned char>(c);
}

const char* skipSpace(const char* p, const char* end) {
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

const char* scanName(const char* p, const char* end) {
    while (p < end && kName[byte(*p)])
        ++p;
    return p;
}

bool allSpace(std::string_view text) {
    for (const char c : text)
        if (!isSpace(c))
            return false;
    return true;
}

// `rest` is too short to tell whether it starts with `word`, but may.
bool mayStartWith(std::string_view rest, std::string_view word) {
    // E.g. "<!-" against "<!--" is true, so parseBang asks for more bytes instead of rejecting
    // markup cut at a block end.
    return rest.size() < word.size() && word.substr(0, rest.size()) == rest;
}

// The value of the pseudo-attribute `name` of an XML declaration.
std::string_view pseudoAttribute(std::string_view declaration, std::string_view name) {
    // Takes the first occurrence of `name` and the first quoted value after it: `version="1.0"`
    // gives "1.0"; empty when no pair of quotes follows.
    const size_t at = declaration.find(name);
    if (at == std::string_view::npos)
        return {};
    const size_t open = declaration.find_first_of("\"'", at + name.size());
    if (open == std::string_view::npos)
        return {};
    const size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos)
        return {};
    return declaration.substr(open + 1, close - open - 1);
}

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

XmlTokenizer::XmlTokenizer(QIODevice& device, Limits limits)
    : m_input(device, limits.blockSize), m_limits(limits) {}

// Compared by qualified name; the view points into m_buffer or m_scratch and may be invalid once
// next() runs again.
const std::string_view* XmlTokenizer::attribute(std::string_view name) const {
    for (const XmlAttribute& a : m_attributes)
        if (a.name == name)
            return &a.value;
    return nullptr;
}

// m_lineBase counts the lines in bytes that fill has discarded; lines in the buffer before the
// current token are added to it.
qint64 XmlTokenizer::lineNumber() const {
    if (m_fault != XmlFault::None)
        return m_faultLine;
    const size_t at = std::min(m_tokenStart, m_buffer.size());
    return m_lineBase + xmltext::countLines(std::string_view(m_buffer.data(), at));
}

// The line is computed at once, while the bytes before `at` (clamped to the buffer) are still
// held.
XmlToken XmlTokenizer::failed(XmlFault fault, const QString& text, size_t at) {
    m_faultLine = m_lineBase + xmltext::countLines(std::string_view(m_buffer.data(),
                                                                    std::min(at, m_buffer.size())));
    m_fault = fault;
    m_error = text;
    return XmlToken::Failed;
}

XmlTokenizer::Parse XmlTokenizer::malformed(const QString& text, const char* at) {
    failed(XmlFault::Malformed, text, size_t(at - m_buffer.data()));
    return Parse::Error;
}

// Drops what has been read, then appends the next block and checks it.
// False when nothing can follow: the end of the input or a fault.
bool XmlTokenizer::fill() {
    // Only the consumed prefix is dropped; a token cut off at the block end stays and is parsed
    // again from offset 0. m_available and m_badAt shift with it, and m_discarded keeps the
    // absolute position.
    if (m_pos > 0) {
        m_lineBase += xmltext::countLines(std::string_view(m_buffer.data(), m_pos));
        m_buffer.erase(0, m_pos);
        m_available -= m_pos;
        if (m_badAt != SIZE_MAX)
            m_badAt -= m_pos;
        m_discarded += qint64(m_pos);
        m_pos = 0;
    }
    // validate stops m_available at bad bytes, so tokens before them are still returned; the fault
    // is raised only once parsing reaches them.
    if (m_badAt != SIZE_MAX) {
        failed(XmlFault::Malformed, m_badText, m_badAt);
        return false;
    }
    // What remains is one token in progress; past maxPendingBytes it fails as TooLong, so an
    // endless text or tag cannot grow the buffer without bound.
    if (qint64(m_buffer.size()) > m_limits.maxPendingBytes) {
        failed(XmlFault::TooLong, QString(), 0);
        return false;
    }
    if (m_eof)
        return false;
    const size_t before = m_buffer.size();
    const XmlInput::Status status = m_input.append(m_buffer);
    if (status == XmlInput::Status::Failed) {
        failed(XmlFault::Device, m_input.error(), m_buffer.size());
        return false;
    }
    m_eof = status == XmlInput::Status::End;
    validate();
    // False also when a block added nothing, such as a decoder holding back a partial character;
    // next() then simply calls again.
    return m_buffer.size() > before;
}

// Only bytes after m_available are checked, so each byte is checked once however often fill runs.
void XmlTokenizer::validate() {
    if (m_badAt != SIZE_MAX)
        return;
    const xmltext::Check check = xmltext::checkUtf8(
        std::string_view(m_buffer.data() + m_available, m_buffer.size() - m_available));
    m_available += check.valid;
    // A character cut off at the block end waits for the next block; at the end of input it
    // becomes BadEncoding.
    if (check.problem == xmltext::Problem::None ||
        (check.problem == xmltext::Problem::Incomplete && !m_eof))
        return;
    m_badAt = m_available;
    m_badText = xmltext::problemText(check.problem == xmltext::Problem::Incomplete
                                         ? xmltext::Problem::BadEncoding
                                         : check.problem);
}

XmlToken XmlTokenizer::endOfInput() {
    // A clean end needs a root element to have been opened and every element closed.
    if (!m_sawRoot || !m_open.empty())
        return failed(XmlFault::Premature, QStringLiteral("Premature end of document."),
                      m_available);
    return XmlToken::End;
}

XmlToken XmlTokenizer::next() {
    if (m_fault != XmlFault::None)
        return XmlToken::Failed;
    // A self-closing tag returned StartElement with its element still open; the EndElement is made
    // here, and only now are its name and bindings dropped.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        closeElement();
        return XmlToken::EndElement;
    }
    while (true) {
        // With bad bytes pending, running out of bytes is not the end: fill must run to report
        // them.
        const bool atEnd = m_eof && m_badAt == SIZE_MAX;
        if (m_pos == m_available) {
            if (atEnd)
                return endOfInput();
            if (!fill() && m_fault != XmlFault::None)
                return XmlToken::Failed;
            continue;
        }
        // Kept for lineNumber, which counts lines up to the start of the token being read.
        m_tokenStart = m_pos;
        XmlToken token = XmlToken::Text;
        const Parse parse = m_buffer[m_pos] == '<' ? parseMarkup(token) : parseText(token);
        switch (parse) {
        case Parse::Done:
            return token;
        case Parse::Skip:
            break;
        case Parse::Error:
            return XmlToken::Failed;
        case Parse::More:
            // A token still incomplete at the real end of input means the document was cut off.
            if (atEnd)
                return failed(XmlFault::Premature, QStringLiteral("Premature end of document."),
                              m_available);
            if (!fill() && m_fault != XmlFault::None)
                return XmlToken::Failed;
            break;
        }
    }
}

XmlTokenizer::Parse XmlTokenizer::parseText(XmlToken& token) {
    const char* data = m_buffer.data();
    const char* begin = data + m_pos;
    const char* end = data + m_available;
    // Text runs to the next '<' among checked bytes; without one, more input is needed unless the
    // input has truly ended.
    const auto* lt = static_cast<const char*>(std::memchr(begin, '<', size_t(end - begin)));
    if (!lt) {
        // Text ends at the next markup, or at the end of the input.
        if (!m_eof || m_badAt != SIZE_MAX)
            return Parse::More;
        lt = end;
    }
    // Outside any element only white space may appear, and it is skipped.
    if (m_open.empty()) {
        if (!allSpace(std::string_view(begin, size_t(lt - begin))))
            return malformed(m_sawRoot ? QStringLiteral("Extra content at end of document.")
                                       : QStringLiteral("Start tag expected."),
                             begin);
        m_pos = size_t(lt - data);
        return Parse::Skip;
    }
    m_pos = size_t(lt - data);
    return textValue(begin, lt, false, token);
}

XmlTokenizer::Parse XmlTokenizer::textValue(const char* begin, const char* end, bool cdata,
                                            XmlToken& token) {
    token = XmlToken::Text;
    const std::string_view raw(begin, size_t(end - begin));
    // With no '\r' and no references (CDATA never has them), m_text views the buffer bytes with no
    // copy.
    const bool plain = raw.find('\r') == std::string_view::npos &&
                       (cdata || raw.find('&') == std::string_view::npos);
    if (plain) {
        m_text = raw;
        return Parse::Done;
    }
    m_scratch.clear();
    if (cdata) {
        // CDATA keeps '&' as written but still folds line ends: "a\r\nb" and "a\rb" both become
        // "a\nb".
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\r')
                m_scratch += raw[i];
            else if (i + 1 == raw.size() || raw[i + 1] != '\n')
                m_scratch += '\n';
        }
    } else if (size_t at = 0; !xmltext::decode(raw, false, m_scratch, m_error, at)) {
        // The offset from decode is relative to `raw`, so it is added to `begin`.
        return malformed(m_error, begin + at);
    }
    m_text = m_scratch;
    return Parse::Done;
}

XmlTokenizer::Parse XmlTokenizer::parseMarkup(XmlToken& token) {
    const char* begin = m_buffer.data() + m_pos;
    // Two bytes are needed to tell an end tag, instruction or "<!" form from a start tag.
    if (m_available - m_pos < 2)
        return Parse::More;
    switch (begin[1]) {
    case '/':
        return parseEndTag(token);
    case '?':
        return parseInstruction();
    case '!':
        return parseBang(token);
    default:
        return parseStartTag(token);
    }
}

XmlTokenizer::Parse XmlTokenizer::parseStartTag(XmlToken& token) {
    const char* data = m_buffer.data();
    const char* begin = data + m_pos;
    const char* end = data + m_available;
    const char* p = begin + 1;
    const char* nameEnd = scanName(p, end);
    // A name reaching the end of the checked bytes may continue in the next block.
    if (nameEnd == end)
        return Parse::More;
    if (nameEnd == p || !kNameStart[byte(*p)])
        return malformed(QStringLiteral("Invalid XML name."), p);
    const std::string_view qualified(p, size_t(nameEnd - p));
    p = nameEnd;
    bool selfClosing = false;
    // Both hold this tag's attribute data, so they are cleared before the attributes are parsed.
    m_raw.clear();
    m_scratch.clear();
    const Parse attributes = parseAttributes(p, end, selfClosing);
    if (attributes != Parse::Done)
        return attributes;
    // A second top-level element is refused only after its tag is complete, so a cut-off tag first
    // asks for more input.
    if (m_open.empty() && m_sawRoot)
        return malformed(QStringLiteral("Extra content at end of document."), begin);
    m_pos = size_t(p - data);
    token = XmlToken::StartElement;
    return openElement(qualified, selfClosing);
}

XmlTokenizer::Parse XmlTokenizer::parseAttributes(const char*& p, const char* end,
                                                  bool& selfClosing) {
    const char* data = m_buffer.data();
    while (true) {
        // `last` marks where the previous item ended, to require white space between items: `<a
        // b="1"c="2">` fails at c.
        const char* last = p;
        p = skipSpace(p, end);
        if (p == end)
            return Parse::More;
        if (*p == '>') {
            ++p;
            return Parse::Done;
        }
        if (*p == '/') {
            if (p + 1 == end)
                return Parse::More;
            if (p[1] != '>')
                return malformed(QStringLiteral("Expected '>' after '/'."), p);
            selfClosing = true;
            p += 2;
            return Parse::Done;
        }
        if (p == last)
            return malformed(QStringLiteral("Expected white space before an attribute."), p);
        const char* name = p;
        const char* nameEnd = scanName(p, end);
        if (nameEnd == end)
            return Parse::More;
        if (nameEnd == name || !kNameStart[byte(*name)])
            return malformed(QStringLiteral("Invalid XML name."), name);
        p = skipSpace(nameEnd, end);
        if (p == end)
            return Parse::More;
        if (*p != '=')
            return malformed(QStringLiteral("Expected '=' after an attribute name."), p);
        p = skipSpace(p + 1, end);
        if (p == end)
            return Parse::More;
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return malformed(QStringLiteral("Expected a quoted attribute value."), p);
        const char* value = p + 1;
        const auto* close =
            static_cast<const char*>(std::memchr(value, quote, size_t(end - value)));
        if (!close)
            return Parse::More;
        bool special = false;
        // One pass refuses '<' and notes any byte that needs decoding; values without such bytes
        // are kept as written.
        for (const char* q = value; q < close; ++q) {
            if (!kValueSpecial[byte(*q)])
                continue;
            if (*q == '<')
                return malformed(QStringLiteral("'<' is not allowed in an attribute value."), q);
            special = true;
        }
        // Offsets rather than views are stored: decoded values are appended to m_scratch, which
        // may reallocate as it grows, so openElement builds the views once all values are in
        // place.
        RawAttribute raw{size_t(name - data), size_t(nameEnd - name), size_t(value - data),
                         size_t(close - value), false};
        if (special) {
            const size_t at = m_scratch.size();
            size_t wrong = 0;
            if (!xmltext::decode(std::string_view(value, raw.valueLength), true, m_scratch, m_error,
                                 wrong))
                return malformed(m_error, value + wrong);
            // A decoded value is placed in m_scratch at the offset it was appended: `a="x&amp;y"`
            // stores "x&y" there.
            raw = {raw.name, raw.nameLength, at, m_scratch.size() - at, true};
        }
        m_raw.push_back(raw);
        p = close + 1;
    }
}

// The element is pushed and its own xmlns attributes bound before any prefix is resolved, so `<p:a
// xmlns:p="u">` resolves p within its own tag.
XmlTokenizer::Parse XmlTokenizer::openElement(std::string_view qualified, bool selfClosing) {
    const char* at = qualified.data();
    // Tested before pushing, so at most maxDepth elements are open at once.
    if (depth() >= m_limits.maxDepth)
        return malformed(QStringLiteral("elements nested deeper than %1").arg(m_limits.maxDepth),
                         at);
    if (!splitName(qualified, m_prefix, m_local))
        return malformed(QStringLiteral("Invalid XML name."), at);
    const char* data = m_buffer.data();
    m_attributes.clear();
    for (const RawAttribute& raw : m_raw)
        m_attributes.push_back(
            {std::string_view(data + raw.name, raw.nameLength),
             std::string_view((raw.decoded ? m_scratch.data() : data) + raw.value,
                              raw.valueLength)});
    // The offset where this name starts in m_names, so all open names share one string.
    m_open.push_back(m_names.size());
    m_names.append(qualified);
    m_sawRoot = true;
    m_pendingEnd = selfClosing;
    if (!bind())
        return Parse::Error;
    if (!resolve(m_prefix, m_uri))
        return malformed(QStringLiteral("Namespace prefix '%1' not declared").arg(utf8(m_prefix)),
                         at);
    // Duplicates are compared as written, not by namespace URI.
    if (const std::string_view* twice = repeatedAttribute())
        return malformed(QStringLiteral("Attribute '%1' redefined.").arg(utf8(*twice)), at);
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const std::string_view name = m_attributes[i].name;
        std::string_view prefix, local, uri;
        if (name.find(':') == std::string_view::npos)
            continue;
        if (!splitName(name, prefix, local))
            return malformed(QStringLiteral("Invalid XML name."), at);
        if (!resolve(prefix, uri))
            return malformed(QStringLiteral("Namespace prefix '%1' not declared").arg(utf8(prefix)),
                             at);
    }
    return Parse::Done;
}

// An attribute name given twice. Sorted when there are many: a hostile
// element of a million attributes must not take a million squared steps.
const std::string_view* XmlTokenizer::repeatedAttribute() {
    const size_t n = m_attributes.size();
    // Up to 16 names are compared pairwise, at most 120 comparisons; beyond that, sorted copies of
    // the views are searched for equal neighbours.
    if (n <= 16) {
        for (size_t i = 1; i < n; ++i)
            for (size_t j = 0; j < i; ++j)
                if (m_attributes[j].name == m_attributes[i].name)
                    return &m_attributes[i].name;
        return nullptr;
    }
    m_sortedNames.clear();
    for (const XmlAttribute& a : m_attributes)
        m_sortedNames.push_back(a.name);
    std::sort(m_sortedNames.begin(), m_sortedNames.end());
    const auto twice = std::adjacent_find(m_sortedNames.begin(), m_sortedNames.end());
    return twice == m_sortedNames.end() ? nullptr : &*twice;
}

// Records the namespaces the element just opened declares. Every element's
// prefix is looked up among those in scope: their number is bounded.
bool XmlTokenizer::bind() {
    // `xmlns` binds the empty prefix; `xmlns:p` binds p; a bare `xmlns:` binds nothing.
    for (const XmlAttribute& a : m_attributes) {
        std::string_view prefix;
        if (a.name == "xmlns")
            prefix = {};
        else if (a.name.substr(0, 6) == "xmlns:" && a.name.size() > 6)
            prefix = a.name.substr(6);
        else
            continue;
        // The limit counts bindings in scope across all open elements, not per element.
        if (m_bindingCount >= kMaxBindings) {
            malformed(
                QStringLiteral("more than %1 namespace declarations in scope").arg(kMaxBindings),
                a.name.data());
            return false;
        }
        // Slots above m_bindingCount stay after closeElement and are reused with their storage.
        if (m_bindingCount == m_bindings.size())
            m_bindings.emplace_back();
        Binding& binding = m_bindings[m_bindingCount++];
        // Copied, since the attribute views point into buffers that later tokens overwrite.
        binding.prefix.assign(prefix);
        binding.uri.assign(a.value);
        // Taken after this element was pushed on m_open; closeElement compares the same depth
        // before it pops.
        binding.depth = depth();
    }
    return true;
}

bool XmlTokenizer::resolve(std::string_view prefix, std::string_view& uri) const {
    // Searched from the innermost binding outward, so a nearer declaration of a prefix shadows an
    // outer one.
    for (size_t i = m_bindingCount; i-- > 0;)
        if (m_bindings[i].prefix == prefix) {
            uri = m_bindings[i].uri;
            return true;
        }
    // Unbound, "xml" maps to its fixed namespace, and the empty prefix and "xmlns" are accepted
    // with an empty URI; any other prefix fails.
    uri = prefix == "xml" ? kXmlNamespace : std::string_view();
    return prefix.empty() || prefix == "xml" || prefix == "xmlns";
}

bool XmlTokenizer::splitName(std::string_view qualified, std::string_view& prefix,
                             std::string_view& local) const {
    // "a:b" splits; ":a", "a:", "a:b:c" and "a:1" fail.
    const size_t colon = qualified.find(':');
    if (colon == std::string_view::npos) {
        prefix = {};
        local = qualified;
        return true;
    }
    prefix = qualified.substr(0, colon);
    local = qualified.substr(colon + 1);
    return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos &&
           kNameStart[byte(local[0])];
}

void XmlTokenizer::closeElement() {
    const int closing = depth();
    // This element's bindings are on top of the stack, so popping while the depth matches drops
    // only them.
    while (m_bindingCount > 0 && m_bindings[m_bindingCount - 1].depth == closing)
        --m_bindingCount;
    m_names.resize(m_open.back());
    m_open.pop_back();
}

XmlTokenizer::Parse XmlTokenizer::parseEndTag(XmlToken& token) {
    const char* data = m_buffer.data();
    const char* begin = data + m_pos;
    const char* end = data + m_available;
    const char* nameEnd = scanName(begin + 2, end);
    const std::string_view qualified(begin + 2, size_t(nameEnd - begin - 2));
    const char* p = skipSpace(nameEnd, end);
    if (p == end)
        return Parse::More;
    if (*p != '>')
        return malformed(QStringLiteral("Expected '>' to end the tag."), p);
    // Only the innermost open element can be closed, compared as written: `<a></b>` fails, and so
    // does an end tag at top level.
    if (m_open.empty() || qualified != std::string_view(m_names).substr(m_open.back()))
        return malformed(QStringLiteral("Opening and ending tag mismatch."), begin);
    m_pos = size_t(p + 1 - data);
    // The name equals a start tag that splitName accepted, so its result is not checked again.
    splitName(qualified, m_prefix, m_local);
    token = XmlToken::EndElement;
    closeElement();
    return Parse::Done;
}

// A processing instruction, passed over; the XML declaration is one, and
// only at the very start.
XmlTokenizer::Parse XmlTokenizer::parseInstruction() {
    const char* data = m_buffer.data();
    const char* begin = data + m_pos;
    const std::string_view rest(begin, m_available - m_pos);
    // The instruction ends at the first "?>" after "<?"; its content is passed over unread.
    const size_t close = rest.find("?>", 2);
    if (close == std::string_view::npos)
        return Parse::More;
    // A target without name bytes, as in "<? x?>", is refused.
    const char* nameEnd = scanName(begin + 2, begin + close);
    const std::string_view target(begin + 2, size_t(nameEnd - begin - 2));
    if (target.empty())
        return malformed(QStringLiteral("Invalid processing instruction name."), begin);
    if (target == "xml") {
        // m_discarded + m_pos is the offset in the whole UTF-8 stream; XmlInput drops the byte
        // order mark in its pass-through and wide cases, so a declaration after one is still at
        // offset 0.
        if (m_discarded + qint64(m_pos) != 0)
            return malformed(QStringLiteral("XML declaration not at start of document."), begin);
        const std::string_view version = pseudoAttribute(rest.substr(0, close), "version");
        // A version, when given, must start with "1.": "1.0" and "1.1" pass, "2.0" fails.
        if (!version.empty() && version.substr(0, 2) != "1.")
            return malformed(QStringLiteral("Unsupported XML version."), begin);
    }
    m_pos += close + 2;
    return Parse::Skip;
}

// Comments, CDATA sections and the document type declaration.
XmlTokenizer::Parse XmlTokenizer::parseBang(XmlToken& token) {
    const char* begin = m_buffer.data() + m_pos;
    const std::string_view rest(begin, m_available - m_pos);
    if (mayStartWith(rest, "<!--") || mayStartWith(rest, "<![CDATA[") ||
        mayStartWith(rest, "<!DOCTYPE"))
        return Parse::More;
    if (rest.substr(0, 4) == "<!--") {
        const size_t close = rest.find("-->", 4);
        if (close == std::string_view::npos)
            return Parse::More;
        // Skipped through the first "-->" after "<!--".
        m_pos += close + 3;
        return Parse::Skip;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
        if (m_open.empty())
            return malformed(QStringLiteral("Start tag expected."), begin);
        const size_t close = rest.find("]]>", 9);
        if (close == std::string_view::npos)
            return Parse::More;
        // m_pos moves past "]]>", and the value is the bytes before it: "<![CDATA[a<b]]>" gives
        // "a<b".
        m_pos += close + 3;
        return textValue(begin + 9, begin + close, true, token);
    }
    if (rest.substr(0, 9) == "<!DOCTYPE") {
        // Reported, not read: its entities would let a small file grow large.
        token = XmlToken::DocType;
        // The DocType token comes back with the fault already recorded, so the next call returns
        // Failed.
        failed(XmlFault::Malformed, QStringLiteral("Document type declarations are not read."),
               m_pos);
        return Parse::Done;
    }
    return malformed(QStringLiteral("Unexpected '<!'."), begin);
}

} // namespace trekora
