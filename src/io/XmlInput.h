#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <optional>
#include <string>

namespace trekora {

// The bytes of an XML document as UTF-8, a block at a time. The encoding is
// found as XML finds it: a byte order mark or the first bytes for UTF-16 and
// UTF-32, else the XML declaration's encoding, else UTF-8. UTF-8 passes
// through untouched; any other encoding Qt knows is converted on the way.
class XmlInput {
public:
    enum class Status { Data, End, Failed };

    explicit XmlInput(QIODevice& device, qint64 blockSize = 1 << 20);

    // Appends the next block of UTF-8 to `out`. Failed: the device could not
    // be read, the encoding is unknown or the bytes are not in it (error()).
    Status append(std::string& out);
    const QString& error() const { return m_error; }
    // The bytes are converted from another encoding: the UTF-8 is then valid
    // by construction.
    bool converted() const { return m_decoder.has_value(); }

private:
    Status first(std::string& out);
    Status decode(const QByteArray& raw, std::string& out);
    bool chooseEncoding(const QByteArray& head, qsizetype& skip);
    Status fail(const QString& text);

    QIODevice& m_device;
    qint64 m_blockSize;
    bool m_started = false;
    std::optional<QStringDecoder> m_decoder;
    bool m_decodedAny = false;
    QString m_error;
};

} // namespace trekora
