/*
 * Holds the NMEA viewer's filter: a fixed table of sentence check boxes, their on/off states and
 * the rule for what text one incoming sentence adds to the viewer. The table's order is the shared
 * index for everything else: loadBoxes and boxesSetting map the stored comma list onto it position
 * by position, and insertion looks a sentence's name up in it. A name with no entry in the table
 * falls to the OTHER box.
 */
#include "gps/NmeaFilter.h"

#include <QStringList>

namespace trekora::nmea {

const std::array<SentenceBox, kBoxCount>& sentenceBoxes() {
    // A function-local static, built once on first use. An entry's position is its index in the
    // stored setting and in BoxStates, so inserting or reordering entries shifts how older
    // settings are read.
    static const std::array<SentenceBox, kBoxCount> boxes = {{
        {"chkGPALM", "$GPALM", "GPS Almanac Data"},
        {"chkGPAPB", "$GPAPB", "Autopilot Format B"},
        {"chkGPBOD", "$GPBOD", "Bearing - Origin to Destination Waypoint"},
        {"chkGPBWC", "$GPBWC", "Bearing and Distance to Waypoint - Great Circle"},
        {"chkGPBWR", "$GPBWR", "Bearing and Distance to Waypoint - Rhumb Line"},
        {"chkGPDBT", "$GPDBT", "Depth Below Transducer"},
        {"chkGPGGA", "$GPGGA", "Global Positioning System Fixed Data"},
        {"chkGPGLL", "$GPGLL", "Geographic Position - Latitude/Longitude"},
        {"chkGPGRS", "$GPGRS", "GPS Range Residuals"},
        {"chkGPGSA", "$GPGSA", "GPS DOP and Active Satellites"},
        {"chkGPGST", "$GPGST", "GPS Pseudorange Noise Statistics"},
        {"chkGPGSV", "$GPGSV", "GNSS Satellites in View"},
        {"chkGPHDM", "$GPHDM", "Heading, Magnetic"},
        {"chkGPHSC", "$GPHSC", "Command Heading to Steer"},
        {"chkGPMSS", "$GPMSS", "Beacon Receiver Status"},
        {"chkGPMTW", "$GPMTW", "Water Temperature - Celcius"},
        {"chkGPROO", "$GPROO", "List of Waypoint IDs in Currently Active Route"},
        {"chkGPRMB", "$GPRMB", "Recommended Minimum Navigation Information"},
        {"chkGPRMC", "$GPRMC", "Recommended Minimum Specific GPS/Transit Data"},
        {"chkGPRTE", "$GPRTE", "Waypoints in Active Route"},
        {"chkGPVHW", "$GPVHW", "Water Speed and Heading"},
        {"chkGPVTG", "$GPVTG", "Course Over Ground and Ground Speed"},
        {"chkGPVWR", "$GPVWR", "Relative Wind Direction and Speed"},
        {"chkGPWCV", "$GPWCV", "Waypoint Closure Velocity"},
        {"chkGPWDC", "$GPWDC", "Distance to Waypoint"},
        {"chkGPWDR", "$GPWDR", "Waypoint Distance - Rhumb Line"},
        {"chkGPWPL", "$GPWPL", "Waypoint Location"},
        {"chkGPXTE", "$GPXTE", "Cross Track Error - Measured"},
        {"chkGPXTR", "$GPXTR", "Cross-Track Error - Dead Reckoning"},
        {"chkGPZDA", "$GPZDA", nullptr},
        {"chkPGRME", "$PGRME", "Estimated Error"},
        {"chkPGRMM", "$PGRMM", "Map Datum"},
        {"chkPGRMZ", "$PGRMZ", "Altitude"},
        {"chkPSLIB", "$PSLIB", "DGPS Control"},
        {"chkOTHER", "OTHER", "Other NMEA Strings"},
    }};
    return boxes;
}

BoxStates allChecked() {
    BoxStates boxes;
    boxes.fill(true);
    return boxes;
}

void loadBoxes(const QString& setting, BoxStates& boxes) {
    const QStringList items = setting.split(QLatin1Char(','));
    // Extra items past kBoxCount are ignored, and boxes past the last item keep their state. An
    // empty setting splits into one empty item and changes nothing.
    for (int i = 0; i < kBoxCount && i < items.size(); ++i) {
        // Trimming lets " 1" count as 1. An item such as "2" or "" is skipped.
        const QString item = items[i].trimmed();
        if (item == QLatin1String("0"))
            boxes[static_cast<size_t>(i)] = false;
        else if (item == QLatin1String("1"))
            boxes[static_cast<size_t>(i)] = true;
    }
}

QString boxesSetting(const BoxStates& boxes) {
    QStringList items;
    // Writes one item per box in table order, so loadBoxes reads the result back into the same
    // states.
    for (bool on : boxes)
        items << (on ? QStringLiteral("1") : QStringLiteral("0"));
    return items.join(QLatin1Char(','));
}

QString badChecksumMark() {
    return QStringLiteral("  <bad checksum>");
}

std::optional<QString> insertion(const QString& sentence, const BoxStates& boxes, bool textEmpty,
                                 Checksum checksum, bool showBad) {
    // The name is the text before the first comma, e.g. "$GPGGA,1234" gives "$GPGGA", which
    // matches box 6.
    const qsizetype comma = sentence.indexOf(QLatin1Char(','));
    // This test comes before the checksum test, so a sentence with no comma is dropped even when
    // bad sentences are shown.
    if (comma < 0)
        return std::nullopt;
    if (checksum == Checksum::Bad && !showBad)
        return std::nullopt;
    // The mark is added only to the displayed text. The name is still taken from the unmarked
    // sentence.
    const QString shown = checksum == Checksum::Bad ? sentence + badChecksumMark() : sentence;
    const QStringView name = QStringView(sentence).left(comma);
    const auto& all = sentenceBoxes();
    for (int i = 0; i < kBoxCount; ++i) {
        if (name != QLatin1String(all[static_cast<size_t>(i)].caption))
            continue;
        if (!boxes[static_cast<size_t>(i)])
            return std::nullopt;
        // A matching box adds CR LF only when the text already holds something, so the first line
        // has no leading break.
        return textEmpty ? shown : QStringLiteral("\r\n") + shown;
    }
    // No box of that name: OTHER decides, and its line always starts with a
    // break, even in an empty box.
    if (!boxes[kOtherBox])
        return std::nullopt;
    return QStringLiteral("\r\n") + shown;
}

} // namespace trekora::nmea
