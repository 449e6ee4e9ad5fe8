#pragma once

#include "io/XmlInput.h"

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trekora {

enum class XmlToken { StartElement, EndElement, Text, DocType, End, Failed };

// Why a tokenizer stopped with Failed.
enum class XmlFault {
    None,
    Malformed, // not well-formed XML (errorText() says how)
    Premature, // the input ends inside the document, or before it starts
    TooLong,   // one element or text is longer than the limit
    Device     // the device could not be read, or its encoding is unknown
};

struct XmlAttribute {
    std::string_view name; // as written, with its prefix
    std::string_view value;
};

// A streaming tokenizer for the XML that data files are written in:
// elements, attributes, text, CDATA, comments, processing instructions, the
// XML declaration, the predefined entities, character references and
// namespaces by prefix. It reads the device a block at a time and holds
// only the unfinished token; a document type declaration is reported (as
// DocType), never read. The views it hands out are UTF-8 and live until the
// next call of next().
class XmlTokenizer {
public:
    struct Limits {
        qint64 blockSize = 1 << 20;
        qint64 maxPendingBytes = 4 << 20; // of one unfinished token
        int maxDepth = 256;
    };

    XmlTokenizer(QIODevice& device, Limits limits);

    XmlToken next();

    // Of a StartElement (name() also of an EndElement).
    std::string_view name() const { return m_local; }
    std::string_view prefix() const { return m_prefix; }
    std::string_view namespaceUri() const { return m_uri; }
    const std::vector<XmlAttribute>& attributes() const { return m_attributes; }
    // The value of the unprefixed attribute `name`; none when there is none.
    const std::string_view* attribute(std::string_view name) const;

    // Of a Text: the characters of text or of a CDATA section.
    std::string_view text() const { return m_text; }

    // Open elements, counting a StartElement just returned.
    int depth() const { return int(m_open.size()); }
    // The line of the token last returned, or where the fault lies.
    qint64 lineNumber() const;

    XmlFault fault() const { return m_fault; }
    const QString& errorText() const { return m_error; }

private:
    enum class Parse { Done, Skip, More, Error };
    struct RawAttribute {
        size_t name, nameLength, value, valueLength;
        bool decoded; // the value is in m_scratch
    };
    struct Binding {
        std::string prefix, uri;
        int depth = 0;
    };

    bool fill();
    void validate();
    XmlToken failed(XmlFault fault, const QString& text, size_t at);
    Parse malformed(const QString& text, const char* at);
    XmlToken endOfInput();

    Parse parseText(XmlToken& token);
    Parse parseMarkup(XmlToken& token);
    Parse parseEndTag(XmlToken& token);
    Parse parseStartTag(XmlToken& token);
    Parse parseAttributes(const char*& p, const char* end, bool& selfClosing);
    Parse parseInstruction();
    Parse parseBang(XmlToken& token);
    Parse textValue(const char* begin, const char* end, bool cdata, XmlToken& token);
    Parse openElement(std::string_view qualified, bool selfClosing);
    const std::string_view* repeatedAttribute();
    bool bind();
    bool resolve(std::string_view prefix, std::string_view& uri) const;
    void closeElement();
    bool splitName(std::string_view qualified, std::string_view& prefix,
                   std::string_view& local) const;

    XmlInput m_input;
    Limits m_limits;
    std::string m_buffer;
    size_t m_pos = 0;          // where the next token starts
    size_t m_available = 0;    // bytes checked as good text
    size_t m_tokenStart = 0;   // of the token last returned
    qint64 m_lineBase = 1;     // line of m_buffer's first byte
    qint64 m_discarded = 0;    // bytes dropped before m_buffer
    size_t m_badAt = SIZE_MAX; // the first byte that is not good text
    QString m_badText;
    bool m_eof = false;
    bool m_pendingEnd = false; // of an element written <a/>
    bool m_sawRoot = false;
    XmlFault m_fault = XmlFault::None;
    QString m_error;
    qint64 m_faultLine = 0;

    // The element or text last returned.
    std::string_view m_local, m_prefix, m_uri, m_text;
    std::vector<RawAttribute> m_raw;
    std::vector<XmlAttribute> m_attributes;
    std::string m_scratch; // decoded attribute values and text
    std::vector<std::string_view> m_sortedNames;

    // Open elements' names, one after another, and where each starts.
    std::string m_names;
    std::vector<size_t> m_open;
    std::vector<Binding> m_bindings;
    size_t m_bindingCount = 0;
};

} // namespace trekora
