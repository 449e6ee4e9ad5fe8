/*
 * Loads and saves the real-time options in the settings section "realtime", storing check boxes as
 * the text "1" or "0" and the other values as the text the window holds. read starts from the
 * struct's defaults and passes each one as the fallback, so a missing key keeps its default; write
 * stores every key back.
 */
#include "realtime/RealTimeOptions.h"

#include "core/Settings.h"
#include "core/TextConventions.h"

#include <algorithm>

namespace trekora::realtime {

namespace {

const QString kSection = QStringLiteral("realtime");

bool readCheck(const char* key, bool fallback) {
    const QString stored = Settings::get(kSection, QString::fromLatin1(key),
                                         fallback ? QStringLiteral("1") : QStringLiteral("0"));
    // Only text whose value is exactly 1 reads as checked, so a stored "2" or "0.5" reads as
    // unchecked.
    return text::val(stored) == 1;
}

void writeCheck(const char* key, bool on) {
    Settings::set(kSection, QString::fromLatin1(key),
                  on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

RealTimeOptions RealTimeOptions::read() {
    RealTimeOptions o;
    o.timeCheck = readCheck("toltimechk", o.timeCheck);
    o.timeValue = Settings::get(kSection, QStringLiteral("toltimeval"), o.timeValue);
    o.distanceCheck = readCheck("toldistchk", o.distanceCheck);
    o.distanceValue = Settings::get(kSection, QStringLiteral("toldistval"), o.distanceValue);
    o.showGraphics = readCheck("showgraphics", o.showGraphics);
    o.panCheck = readCheck("panchk", o.panCheck);
    o.panValue = Settings::get(kSection, QStringLiteral("panval"), o.panValue);
    o.trackUp = readCheck("trackup", o.trackUp);
    return o;
}

void RealTimeOptions::write() const {
    writeCheck("toltimechk", timeCheck);
    Settings::set(kSection, QStringLiteral("toltimeval"), timeValue);
    writeCheck("toldistchk", distanceCheck);
    Settings::set(kSection, QStringLiteral("toldistval"), distanceValue);
    writeCheck("showgraphics", showGraphics);
    writeCheck("panchk", panCheck);
    Settings::set(kSection, QStringLiteral("panval"), panValue);
    writeCheck("trackup", trackUp);
}

// The value is not clamped here: "75" gives 0.75, but a stored "150" gives 1.5; only non-numeric
// text falls back to 0.75.
double RealTimeOptions::panFraction() const {
    if (!text::isNumeric(panValue))
        return 0.75;
    return text::val(panValue) / 100;
}

QString RealTimeOptions::clampedPanValue(const QString& text) {
    // Rounded half to even before clamping: "62.5" gives 62, "12" becomes 25 and "250" becomes
    // 100.
    const auto percent = std::clamp<std::int64_t>(text::roundHalfEven(text::val(text)), 25, 100);
    return QString::number(percent);
}

} // namespace trekora::realtime
