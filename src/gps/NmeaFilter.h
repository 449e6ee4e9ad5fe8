#pragma once

#include <QString>
#include <array>
#include <optional>

namespace trekora::nmea {

// One check box of the NMEA viewer: its control name, the sentence name it
// lets through (its caption) and its tooltip.
struct SentenceBox {
    const char* control;
    const char* caption;
    const char* tooltip; // null: no tooltip
};

constexpr int kBoxCount = 35;
// Boxes 0 ... 29 are the standard sentences, 30 ... 34 the proprietary ones.
constexpr int kStandardBoxes = 30;
constexpr int kOtherBox = 34;

// The boxes in list order: the order of the stored setting and of the filter test.
const std::array<SentenceBox, kBoxCount>& sentenceBoxes();

using BoxStates = std::array<bool, kBoxCount>;

// Every box checked, as the window starts.
BoxStates allChecked();

// Reads the stored "checkboxes" setting ("1,0,1,...") into `boxes`, leniently:
// an item that is missing or not 0 or 1 leaves its box as it was.
void loadBoxes(const QString& setting, BoxStates& boxes);
QString boxesSetting(const BoxStates& boxes);

// How a sentence arrived.
enum class Checksum { Good, Bad };

// What the viewer adds for one sentence, given whether its text is empty
// now: the sentence itself for the first line, CR LF and the sentence for
// any later one; nothing when the filter holds it back. A sentence without a
// comma is never shown. Sentences whose checksum is wrong are shown, marked,
// only when `showBad` is set.
std::optional<QString> insertion(const QString& sentence, const BoxStates& boxes, bool textEmpty,
                                 Checksum checksum = Checksum::Good, bool showBad = false);

// The mark a sentence with a wrong checksum carries in the viewer.
QString badChecksumMark();

} // namespace trekora::nmea
