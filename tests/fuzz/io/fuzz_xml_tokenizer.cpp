// The XML tokenizer alone, with every construct it knows: the first byte
// chooses the block size and the bounds, so that tokens cut at every place
// and the bounds themselves are exercised.
#include "io/XmlTokenizer.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    trekora::XmlTokenizer::Limits limits;
    limits.blockSize = 1 + (data[0] & 0x3F);
    limits.maxDepth = 1 + (data[0] >> 6) * 8;
    limits.maxPendingBytes = 512;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    buffer.open(QIODevice::ReadOnly);
    trekora::XmlTokenizer xml(buffer, limits);
    std::size_t sum = 0;
    while (true) {
        switch (xml.next()) {
        case trekora::XmlToken::StartElement:
            sum += xml.name().size() + xml.prefix().size() + xml.namespaceUri().size();
            for (const trekora::XmlAttribute& a : xml.attributes())
                sum += a.name.size() + a.value.size();
            break;
        case trekora::XmlToken::EndElement:
            sum += xml.name().size();
            break;
        case trekora::XmlToken::Text:
            sum += xml.text().size();
            break;
        default:
            return sum == 0 ? int(xml.lineNumber() < 0) : 0;
        }
    }
}
