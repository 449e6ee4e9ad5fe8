/*
 * Translates between the GPX names of waypoint symbols, display modes and track colours and the
 * numeric codes the table cells hold. Symbol names go through one lowercase-keyed map, built on
 * first use from the symbol catalogue plus three flags. Display modes and colours are positions in
 * fixed name arrays, so a name's code is its index and a cell's number picks the name back out.
 */
#include "io/GpxNames.h"

#include "gps/SymbolCatalogue.h"

#include <QHash>

namespace trekora::gpxnames {

namespace {

constexpr int kWaypoint = 18;

// The catalogue's names, and the three flags today's receivers put on every
// new waypoint, which the catalogue lacks.
const QHash<QString, int>& codes() {
    // Built once, on the first call. Keys are lowercased so that code() can lowercase its input
    // and match any case; the three flag inserts come last, so they win over a catalogue name that
    // is the same.
    static const QHash<QString, int> all = [] {
        QHash<QString, int> map;
        for (const SymbolEntry& entry : SymbolCatalogue::entries())
            map.insert(entry.name.toLower(), entry.code);
        map.insert(QStringLiteral("flag, blue"), 8284);
        map.insert(QStringLiteral("flag, green"), 8285);
        map.insert(QStringLiteral("flag, red"), 8286);
        return map;
    }();
    return all;
}

const char* const kDisplayModes[] = {"SymbolAndName", "SymbolOnly", "SymbolAndDescription"};
const char* const kColors[] = {"Black",       "DarkRed",    "DarkGreen", "DarkYellow", "DarkBlue",
                               "DarkMagenta", "DarkCyan",   "LightGray", "DarkGray",   "Red",
                               "Green",       "Yellow",     "Blue",      "Magenta",    "Cyan",
                               "White",       "Transparent"};

// Returns the index as text so that it can go straight into a cell; for example " darkred " gives
// "1", and an unmatched name gives an empty string.
template <size_t N> QString indexOf(const char* const (&names)[N], const QString& name) {
    for (size_t i = 0; i < N; ++i)
        if (name.trimmed().compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return QString::number(i);
    return {};
}

// The inverse of indexOf: in kColors, "16" gives "Transparent", while "17", "-1" and "abc" give an
// empty string.
template <size_t N> QString nameAt(const char* const (&names)[N], const QString& cell) {
    bool numeric = false;
    const int n = cell.trimmed().toInt(&numeric);
    if (!numeric || n < 0 || size_t(n) >= N)
        return {};
    return QLatin1String(names[n]);
}

} // namespace

QString displayCode(const QString& mode) {
    return indexOf(kDisplayModes, mode);
}

QString displayMode(const QString& cell) {
    return nameAt(kDisplayModes, cell);
}

QString colorCode(const QString& name) {
    return indexOf(kColors, name);
}

QString colorName(const QString& cell) {
    return nameAt(kColors, cell);
}

// Numbers from 0 to 65535 pass through unchanged, so a code that name() wrote as a number reads
// back as itself; "70000" falls through to the map, which misses and returns kWaypoint.
int code(const QString& name) {
    const QString key = name.trimmed().toLower();
    bool numeric = false;
    const int n = key.toInt(&numeric);
    if (numeric && n >= 0 && n <= 0xFFFF)
        return n;
    return codes().value(key, kWaypoint);
}

QString name(const QString& cell) {
    bool numeric = false;
    const int n = cell.trimmed().toInt(&numeric);
    if (!numeric)
        return {};
    if (const SymbolEntry* entry = SymbolCatalogue::findByCode(n))
        return entry->name;
    // Reached only when the catalogue has no entry for the code. This scan is how the three added
    // flags come back as names, with each word capitalised.
    for (auto it = codes().cbegin(); it != codes().cend(); ++it)
        if (it.value() == n) {
            // "flag, blue" → "Flag, Blue"
            QString text = it.key();
            for (qsizetype i = 0; i < text.size(); ++i)
                if (i == 0 || text[i - 1] == u' ')
                    text[i] = text[i].toUpper();
            return text;
        }
    return QString::number(n);
}

} // namespace trekora::gpxnames
