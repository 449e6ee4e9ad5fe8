/*
 * Turns a comma-separated limits text into one receiver model's waypoint and track limits, and
 * cuts a model name out of a product description.
 */
#include "hosts/GpsLimits.h"

#include "core/TextConventions.h"

namespace trekora::hosts {

std::optional<ReceiverLimits> parseGpsLimits(const QString& text, const QString& model) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('\'')) || text::trim(line).isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        // fields[0] always exists, since split returns at least one part. A line without commas
        // can still match here and then fail the size check below.
        if (!text::sameText(fields[0], model))
            continue;
        if (fields.size() < 3 || !text::isNumeric(fields[1]) || !text::isNumeric(fields[2]))
            return std::nullopt;
        return ReceiverLimits{text::val(fields[1]), text::val(fields[2])};
    }
    return ReceiverLimits{};
}

QString receiverModel(const QString& productDescription) {
    const qsizetype at = productDescription.indexOf(QLatin1String(" Software"));
    if (at < 0)
        return QString();
    // The space before " Software" is kept and then trimmed away. For "Foo 12 Software 3", at = 6,
    // left(7) = "Foo 12 ", and the result is "Foo 12".
    return text::trim(productDescription.left(at + 1));
}

} // namespace trekora::hosts
