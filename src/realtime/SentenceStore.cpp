/*
 * Collects the fields of NMEA sentences into one hash under the real-time row's keys, so a reader
 * asks for "lat" or "speed" without knowing which sentence delivered it. store picks the sentence
 * by field 0 and sends each wanted field through storeText or storeNumber. Both of these skip an
 * index past the end of the list and overwrite any older value under the key. text and number read
 * back either kind, converting between them on demand.
 */
#include "realtime/SentenceStore.h"

#include "core/TextConventions.h"

namespace trekora::realtime {

namespace {

// The $PGRMZ altitude field is divided by this to turn feet into metres: 3280.84 feet gives 1000.
constexpr double kFeetPerMetre = 3.28084;

} // namespace

void SentenceStore::storeText(const QStringList& fields, int index, const QString& key,
                              bool beforeStar) {
    if (index >= fields.size())
        return;
    const QString& field = fields[index];
    // With beforeStar, only the text before the first "*" is kept, which drops the checksum that
    // follows the last field of a sentence; a field without "*" is kept whole.
    m_values.insert(key,
                    Value{false, 0, beforeStar ? field.section(QLatin1Char('*'), 0, 0) : field});
}

void SentenceStore::storeNumber(const QStringList& fields, int index, const QString& key,
                                double divisor) {
    if (index >= fields.size())
        return;
    // Parsed once here, so number() returns it without parsing again and text() formats it back.
    m_values.insert(key, Value{true, text::val(fields[index]) / divisor, QString()});
}

void SentenceStore::store(const QStringList& fields) {
    if (fields.isEmpty())
        return;
    const QString& name = fields[0];
    // Stores each (index, key) pair as plain text, in list order, with no star stripping.
    auto texts = [&](std::initializer_list<std::pair<int, const char*>> entries) {
        for (const auto& [index, key] : entries)
            storeText(fields, index, QString::fromLatin1(key));
    };
    if (name == QLatin1String("$GPGGA")) {
        texts({{1, "time"},
               {2, "lat"},
               {3, "lat_dir"},
               {4, "long"},
               {5, "long_dir"},
               {6, "pfix"},
               {8, "hdop"},
               {9, "alt"}});
    } else if (name == QLatin1String("$GPGLL")) {
        texts({{1, "lat"}, {2, "lat_dir"}, {3, "long"}, {4, "long_dir"}, {5, "time"}});
    } else if (name == QLatin1String("$GPGSA")) {
        texts({{2, "pfix"}, {15, "pdop"}, {16, "hdop"}});
        // Field 17 is the last field of $GPGSA, so it carries the checksum after "*".
        storeText(fields, 17, QStringLiteral("vdop"), true);
    } else if (name == QLatin1String("$GPRMC")) {
        texts({{1, "time"}, {3, "lat"}, {4, "lat_dir"}, {5, "long"}, {6, "long_dir"}});
        // $GPVTG also writes "speed", so whichever of $GPRMC and $GPVTG arrived last supplies the
        // value.
        storeNumber(fields, 7, QStringLiteral("speed"));
        texts({{8, "course"}, {9, "date"}});
        storeNumber(fields, 10, QStringLiteral("mvar"));
        storeText(fields, 11, QStringLiteral("mdir"), true);
    } else if (name == QLatin1String("$GPVTG")) {
        storeNumber(fields, 5, QStringLiteral("speed"));
        texts({{1, "course"}});
    } else if (name == QLatin1String("$GPDBT")) {
        storeNumber(fields, 3, QStringLiteral("depth"));
    } else if (name == QLatin1String("$PGRME")) {
        texts({{1, "eph"}, {3, "epv"}, {5, "epe"}});
    } else if (name == QLatin1String("$PGRMZ")) {
        // This replaces the text "alt" that a $GPGGA stored with a number in metres; the later
        // sentence wins.
        storeNumber(fields, 1, QStringLiteral("alt"), kFeetPerMetre);
    } else if (name == QLatin1String("$PGRMM")) {
        storeText(fields, 1, QStringLiteral("datum"), true);
    }
}

QString SentenceStore::text(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return {};
    // A stored number comes back in text::numberText's format, so both kinds read as text.
    return it->isNumber ? text::numberText(it->number) : it->text;
}

double SentenceStore::number(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return 0;
    // A text value is parsed on every call; an absent key gives 0, which only contains() tells
    // apart from a stored 0.
    return it->isNumber ? it->number : text::val(it->text);
}

} // namespace trekora::realtime
