// Answers from the QGIS plugin: any JSON turned into the map's values, or a
// MapError, never a crash.
#include "hosts/MapError.h"
#include "hosts/QgisProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {

// Runs one reader on the value and swallows only MapError, the refusal a reader is allowed to
// give; any other exception leaves the fuzz entry point and is reported as a finding.
template <typename Read> void attempt(const QJsonValue& v, Read read) {
    try {
        read(v);
    } catch (const trekora::hosts::MapError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace q = trekora::hosts::qgis;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // Any document that is not an array, unparsable input included, ends up as document.object(),
    // which is then an empty object, so every reader still gets a value to work on.
    const QJsonValue v =
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    // Each reader is tried on its own, so one reader refusing the value does not keep the readers
    // after it from running.
    attempt(v, q::envelopeFrom);
    attempt(v, q::geometryFrom);
    attempt(v, q::graphicFrom);
    attempt(v, q::referenceFrom);
    attempt(v, q::featureClassInfoFrom);
    attempt(v, q::layerFrom);
    attempt(v, q::featureFrom);
    attempt(v, q::choiceFrom);
    attempt(v, q::integerFrom);
    return 0;
}
