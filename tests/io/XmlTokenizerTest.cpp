// The streaming XML tokenizer under the GPX reader: what it makes of each
// construct, and that it makes the same of it whatever the block size, so
// that a name, an attribute, a reference or a UTF-8 character cut by the
// end of a block reads as a whole one. Bad input ends with a fault that
// names its line.
#include "io/XmlTokenizer.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace trekora;

namespace {

// Builds a QString from the bytes of a UTF-8 string_view without needing a terminating null.
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The tokens as one line: "<a{uri} x=1>", "'text'", "</a>", then "END" or
// "FAULT n@line: text".
QString tokens(const QByteArray& bytes, qint64 blockSize, int maxDepth = 256,
               qint64 maxPending = 4 << 20) {
    // Reads the bytes through a QBuffer in blocks of blockSize, under the given depth and
    // pending-bytes limits. Reading stops at End, Failed or DocType, or after 1000 tokens, in
    // which case " (no end)" is appended.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    XmlTokenizer::Limits limits;
    limits.blockSize = blockSize;
    limits.maxDepth = maxDepth;
    limits.maxPendingBytes = maxPending;
    XmlTokenizer xml(buffer, limits);
    QStringList out;
    QString text; // adjacent texts (text, CDATA) as one
    // Emits the text gathered so far as one quoted token. It runs before every token that is not
    // Text, so text that is split across blocks, or made of text and CDATA together, appears as a
    // single token.
    const auto flush = [&] {
        if (!text.isEmpty())
            out << u'\'' + text + u'\'';
        text.clear();
    };
    for (int guard = 0; guard < 1000; ++guard) {
        const XmlToken token = xml.next();
        if (token != XmlToken::Text)
            flush();
        switch (token) {
        case XmlToken::StartElement: {
            // A prefixed name prints as "p:e". An unprefixed one prints as just its name.
            QString start = u'<' + utf8(xml.prefix().empty() ? "" : xml.prefix()) +
                            (xml.prefix().empty() ? "" : ":") + utf8(xml.name());
            if (!xml.namespaceUri().empty())
                start += u'{' + utf8(xml.namespaceUri()) + u'}';
            for (const XmlAttribute& a : xml.attributes())
                start += u' ' + utf8(a.name) + u'=' + utf8(a.value);
            out << start + u'>';
            break;
        }
        case XmlToken::EndElement:
            // An end tag prints only the local name, so "<p:e/>" yields "</e>".
            out << "</" + utf8(xml.name()) + u'>';
            break;
        case XmlToken::Text:
            text += utf8(xml.text());
            break;
        case XmlToken::DocType:
            // Reading stops at a DOCTYPE, and the output records the line it was found on.
            out << QStringLiteral("DOCTYPE@%1").arg(xml.lineNumber());
            return out.join(u' ');
        case XmlToken::End:
            out << "END";
            return out.join(u' ');
        case XmlToken::Failed:
            // The fault is printed as its number and line. The cases show 1 for malformed input, 2
            // for a premature end, 3 for a token over the pending bound (with empty text) and 4
            // for an unsupported encoding.
            out << QStringLiteral("FAULT %1@%2: %3")
                       .arg(int(xml.fault()))
                       .arg(xml.lineNumber())
                       .arg(xml.errorText());
            return out.join(u' ');
        }
    }
    return out.join(u' ') + " (no end)";
}

} // namespace

// Each case gives the bytes and the expected token line. Character references decode, so &#65;
// gives A and &#x42; gives B. CDATA is kept verbatim and merges with the text around it. In
// attribute values a tab or CRLF becomes a space while &#10; stays a newline. In text, CRLF and CR
// both become LF.
TEST(XmlTokenizer, ReadsEachConstructTheSameWhateverTheBlockSize) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"entities", "<a x=\"&lt;&amp;&#65;&#x42;&quot;&apos;\">&gt;&#233; &#x1F600;</a>",
         "<a x=<&AB\"'> '>\u00e9 \U0001F600' </a> END"},
        {"quotes", "<a x='say \"hi\"' y=\"it's\" z = '1'/>",
         "<a x=say \"hi\" y=it's z=1> </a> END"},
        {"cdata", "<a>x<![CDATA[<b>&amp;]]]]><![CDATA[>]]>y</a>", "<a> 'x<b>&amp;]]>y' </a> END"},
        {"skipped",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<?pi x?><a><!-- <b> --></a>"
         "\n<!-- after -->\n",
         "<a> </a> END"},
        {"namespaces", "<g xmlns=\"u1\" xmlns:p=\"u2\"><p:e/><e/><x xmlns=\"u3\"><y/></x><z/></g>",
         "<g{u1} xmlns=u1 xmlns:p=u2> <p:e{u2}> </e> <e{u1}> </e> <x{u3} xmlns=u3> <y{u3}> </y> "
         "</x> <z{u1}> </z> </g> END"},
        {"line ends", "<a x=\"1&#10;2\t3\r\n4\">a\r\nb\rc</a>",
         "<a x=1\n2 3 4> 'a\nb\nc' </a> END"},
        {"utf-8 bom", "\xEF\xBB\xBF<a>\xC3\xA9</a>", "<a> '\u00e9' </a> END"},
        {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"\xE9\">\xFC</a>",
         "<a x=\u00e9> '\u00fc' </a> END"},
        {"windows-1252", "<?xml version='1.0' encoding='windows-1252'?><a>\x80</a>",
         "<a> '\u20ac' </a> END"},
        {"utf-16", QByteArray("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18), "<a> '\u00e9' </a> END"},
        // Faults, with the line they are on.
        {"mismatch", "<a>\n<b>\n</a>",
         "<a> '\n' <b> '\n' FAULT 1@3: Opening and ending tag mismatch."},
        {"entity", "<a>\n&foo;</a>", "<a> FAULT 1@2: Entity 'foo' not declared."},
        {"char ref", "<a>&#0;</a>", "<a> FAULT 1@1: Invalid character reference."},
        {"open ref", "<a x='&amp'/>", "FAULT 1@1: Unterminated entity reference."},
        {"element", "<a>\n<b", "<a> '\n' FAULT 2@2: Premature end of document."},
        {"attribute", "<a><b x=\"1>\n</b></a>", "<a> FAULT 2@2: Premature end of document."},
        {"comment", "<a><!-- ", "<a> FAULT 2@1: Premature end of document."},
        {"root open", "<a>text", "<a> 'text' FAULT 2@1: Premature end of document."},
        {"empty", "", "FAULT 2@1: Premature end of document."},
        {"bad utf-8", "<a>\n\xC3\x28</a>",
         "<a> FAULT 1@2: Encountered incorrectly encoded content."},
        {"overlong", "<a>\xC0\xAF</a>", "<a> FAULT 1@1: Encountered incorrectly encoded content."},
        {"surrogate", "<a>\xED\xA0\x80</a>",
         "<a> FAULT 1@1: Encountered incorrectly encoded content."},
        {"cut utf-8", "<a/>\xE2\x82",
         "<a> </a> FAULT 1@1: Encountered incorrectly encoded content."},
        {"control", "<a>\x01</a>", "<a> FAULT 1@1: Invalid XML character."},
        {"prefix", "<a><p:b/></a>", "<a> FAULT 1@1: Namespace prefix 'p' not declared"},
        {"twice", "<a x='1' x='2'/>", "FAULT 1@1: Attribute 'x' redefined."},
        {"lt in value", "<a x='<'/>", "FAULT 1@1: '<' is not allowed in an attribute value."},
        {"no space", "<a x='1'y='2'/>", "FAULT 1@1: Expected white space before an attribute."},
        {"no value", "<a x/>", "FAULT 1@1: Expected '=' after an attribute name."},
        {"bare value", "<a x=1/>", "FAULT 1@1: Expected a quoted attribute value."},
        {"name", "<1a/>", "FAULT 1@1: Invalid XML name."},
        {"after root", "<a/>\nx", "<a> </a> FAULT 1@1: Extra content at end of document."},
        {"second root", "<a/><b/>", "<a> </a> FAULT 1@1: Extra content at end of document."},
        {"before root", "x<a/>", "FAULT 1@1: Start tag expected."},
        {"late declaration", " <?xml version='1.0'?><a/>",
         "FAULT 1@1: XML declaration not at start of document."},
        {"version", "<?xml version='2.0'?><a/>", "FAULT 1@1: Unsupported XML version."},
        {"encoding", "<?xml version='1.0' encoding='klingon'?><a/>",
         "FAULT 4@1: Encoding klingon is unsupported"},
        {"doctype", "\n<!DOCTYPE a [<!ENTITY e \"eeee\">]><a>&e;</a>", "DOCTYPE@2"},
    };
    // The output for one large block is checked against the expectation, and every smaller block
    // size must then reproduce that output exactly. Block sizes of 1, 2 and 3 cut every multi-byte
    // character and every reference.
    for (const auto& c : cases) {
        const QString whole = tokens(c.bytes, 1 << 20);
        EXPECT_EQ(whole, QString::fromUtf8(c.expected)) << c.name;
        for (const qint64 block : {1, 2, 3, 5, 7, 64})
            EXPECT_EQ(tokens(c.bytes, block), whole) << c.name << ", blocks of " << block;
    }
}

TEST(XmlTokenizer, BoundsNestingAndTheUnfinishedToken) {
    // With maxDepth 3, three levels of nesting pass and a fourth element fails as it opens.
    EXPECT_EQ(tokens("<a><b><c/></b></a>", 4, 3), "<a> <b> <c> </c> </b> </a> END");
    EXPECT_EQ(tokens("<a><b><c><d/></c></b></a>", 4, 3),
              "<a> <b> <c> FAULT 1@1: elements nested deeper than 3");
    // A token longer than the bound is refused, however it is cut.
    const QByteArray longValue = "<a x='" + QByteArray(5000, '1') + "'/>";
    // A 5000-byte attribute value or text exceeds the 4096-byte pending bound with code 3 and no
    // text, whatever the cut of 256-byte blocks. With an 8192-byte bound the same text reads
    // through to END.
    EXPECT_EQ(tokens(longValue, 256, 256, 4096), "FAULT 3@1: ");
    const QByteArray longText = "<a>" + QByteArray(5000, 't') + "</a>";
    EXPECT_EQ(tokens(longText, 256, 256, 4096), "<a> FAULT 3@1: ");
    EXPECT_TRUE(tokens(longText, 256, 256, 8192).endsWith("</a> END"));

    // Many attributes, one given twice; many namespaces in scope.
    QByteArray many = "<a";
    // 5000 distinct attributes are accepted, so a duplicate is still found among them: n17 given
    // again fails.
    for (int i = 0; i < 5000; ++i)
        many += " n" + QByteArray::number(i) + "=''";
    EXPECT_EQ(tokens(many + " n17=''/>", 1 << 20), "FAULT 1@1: Attribute 'n17' redefined.");
    EXPECT_TRUE(tokens(many + "/>", 1 << 20).endsWith("</a> END"));
    QByteArray spaces = "<a";
    // 300 prefix declarations on one element exceed the limit of 256 namespace declarations in
    // scope.
    for (int i = 0; i < 300; ++i)
        spaces += " xmlns:p" + QByteArray::number(i) + "='u'";
    EXPECT_EQ(tokens(spaces + "/>", 1 << 20),
              "FAULT 1@1: more than 256 namespace declarations in scope");
}
