#pragma once

#include <QString>

// The real-time window's tolerances and live-display options, kept in the
// settings section "realtime". The window edits them; the intakes read them
// for every position.

namespace trekora::realtime {

struct RealTimeOptions {
    bool timeCheck = false;                      // "toltimechk"
    QString timeValue = QStringLiteral("1");     // "toltimeval", seconds
    bool distanceCheck = false;                  // "toldistchk"
    QString distanceValue = QStringLiteral("5"); // "toldistval", metres
    bool showGraphics = false;                   // "showgraphics"
    bool panCheck = true;                        // "panchk"
    QString panValue = QStringLiteral("75");     // "panval", percent
    bool trackUp = false;                        // "trackup"

    // The stored options; each missing key keeps its default.
    static RealTimeOptions read();
    void write() const;

    // The display mode code the map display takes: 2 leaves a trail, 0 not.
    int displayMode() const { return showGraphics ? 2 : 0; }
    // The pan percentage as a fraction; 75 % when the text is not a number.
    double panFraction() const;
    // The pan percentage a box shows after losing the focus: Val, rounded,
    // kept within 25 … 100.
    static QString clampedPanValue(const QString& text);
};

} // namespace trekora::realtime
