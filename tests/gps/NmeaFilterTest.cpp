// The NMEA viewer's filter: which sentences it shows and how each starts,
// and the lenient reading of the stored check boxes.
#include "gps/NmeaFilter.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace trekora::nmea;

namespace {

// Looks a box up by its caption with an exact, case-sensitive comparison and returns its index in
// sentenceBoxes(), or -1 when no caption matches.
int boxOf(const char* caption) {
    const auto& boxes = sentenceBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        if (QLatin1String(boxes[i].caption) == QLatin1String(caption))
            return int(i);
    return -1;
}

// Builds box states with every box checked except the named captions. For example,
// without({"$GPGSV"}) clears only the GSV box, so GGA and all other sentences still pass.
BoxStates without(std::initializer_list<const char*> captions) {
    BoxStates boxes = allChecked();
    for (const char* c : captions)
        boxes[size_t(boxOf(c))] = false;
    return boxes;
}

} // namespace

// Pins single indices to the list's order, so a reordering or insertion in sentenceBoxes() shows
// up here. Index 29 is the last box that has no tooltip, and index 30 starts the proprietary
// Garmin boxes.
TEST(NmeaFilter, BoxesStandInTheirListOrder) {
    const auto& boxes = sentenceBoxes();
    EXPECT_STREQ(boxes[0].control, "chkGPALM");
    EXPECT_STREQ(boxes[16].caption, "$GPROO"); // before RMB: the list is not sorted there
    EXPECT_STREQ(boxes[29].caption, "$GPZDA");
    EXPECT_EQ(boxes[29].tooltip, nullptr);
    EXPECT_STREQ(boxes[30].caption, "$PGRME");
    EXPECT_STREQ(boxes[kOtherBox].caption, "OTHER");
    EXPECT_STREQ(boxes[kOtherBox].tooltip, "Other NMEA Strings");
}

// Each case feeds one sentence to insertion() with the box states and whether the view is still
// empty. The result is the text to append, or nullopt when the sentence is held back. A known
// sentence going into an empty view gets no CR LF, while a sentence taken by OTHER gets one even
// then.
TEST(NmeaFilter, FeedingFollowsTheBoxesAndTheFirstLineRule) {
    const QString gga = QStringLiteral("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M");
    const QString gsv = QStringLiteral("$GPGSV,2,1,08,01,40,083,46");
    const QString zzz = QStringLiteral("$GPZZZ,1,2");
    const QString crlf = QStringLiteral("\r\n");
    struct Case {
        const char* what;
        QString sentence;
        BoxStates boxes;
        bool empty;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {"first line has no break", gga, allChecked(), true, gga},
        {"later lines start with CR LF", gga, allChecked(), false, crlf + gga},
        {"unchecked GSV is held back", gsv, without({"$GPGSV"}), false, std::nullopt},
        {"GGA still shown without GSV", gga, without({"$GPGSV"}), false, crlf + gga},
        {"OTHER takes unknown names", zzz, allChecked(), false, crlf + zzz},
        {"OTHER starts an empty box with a break", zzz, allChecked(), true, crlf + zzz},
        {"no OTHER, no unknown names", zzz, without({"OTHER"}), false, std::nullopt},
        {"OTHER never takes a known name", gsv, without({"$GPGSV"}), false, std::nullopt},
        {"no comma, never shown", QStringLiteral("$GPGGA"), allChecked(), false, std::nullopt},
        {"names compare exactly", QStringLiteral("$gpgga,1"), without({"OTHER"}), false,
         std::nullopt},
        {"proprietary box", QStringLiteral("$PGRMZ,1234,f,3"), without({"OTHER"}), true,
         QStringLiteral("$PGRMZ,1234,f,3")},
    };
    // The case's description goes into the failure message, so a failing row can be told from the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(insertion(c.sentence, c.boxes, c.empty), c.shown) << c.what;
}

// A sentence with a bad checksum is dropped unless the last argument asks for it. When asked,
// badChecksumMark() is appended directly after the unchanged sentence.
TEST(NmeaFilter, BadChecksumsShowMarkedOnlyWhenAskedFor) {
    const QString bad = QStringLiteral("$GPGGA,1,2*00");
    EXPECT_EQ(insertion(bad, allChecked(), true, Checksum::Bad, false), std::nullopt);
    EXPECT_EQ(insertion(bad, allChecked(), true, Checksum::Bad, true), bad + badChecksumMark());
    // The sentence filter still applies.
    EXPECT_EQ(insertion(bad, without({"$GPGGA"}), true, Checksum::Bad, true), std::nullopt);
}

// loadBoxes applies the comma-separated items by position and leaves a box untouched when its item
// is missing or is not 0 or 1.
TEST(NmeaFilter, StoredBoxesAreReadLeniently) {
    struct Case {
        const char* setting;
        bool first, second, last;
    };
    // Every box starts cleared except the last, to show which items applied.
    const Case cases[] = {
        {"0,1", false, true, true},   // the other 33 keep their state
        {"1,x,0", true, false, true}, // "x" skipped
        {"1,2,1", true, false, true}, // 2 is not a box value
        {"", false, false, true},     // nothing stored
        {" 1 ,1", true, true, true},  // blanks around a value are allowed
    };
    for (const Case& c : cases) {
        // Value-initialisation makes every box false. Only the last box is then set, so any true
        // in the first two boxes must come from the setting.
        BoxStates boxes{};
        boxes[kOtherBox] = true;
        loadBoxes(QString::fromLatin1(c.setting), boxes);
        EXPECT_EQ(boxes[0], c.first) << c.setting;
        EXPECT_EQ(boxes[1], c.second) << c.setting;
        EXPECT_EQ(boxes[kOtherBox], c.last) << c.setting;
    }
    // A 36th item is ignored.
    BoxStates all{};
    // kBoxCount + 1 ones, joined by commas. The surplus item has no box to land on, so the result
    // equals allChecked() exactly.
    loadBoxes(QStringList(kBoxCount + 1, QStringLiteral("1")).join(','), all);
    EXPECT_EQ(all, allChecked());

    BoxStates boxes = allChecked();
    boxes[3] = false;
    // boxesSetting writes one 1 or 0 per box, comma-joined in list order. Reading that text back
    // must restore the states exactly, including box 3 cleared.
    EXPECT_EQ(boxesSetting(allChecked()), QStringList(kBoxCount, QStringLiteral("1")).join(','));
    BoxStates back{};
    loadBoxes(boxesSetting(boxes), back);
    EXPECT_EQ(back, boxes);
}
