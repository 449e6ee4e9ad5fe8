#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

namespace trekora::hosts {

// Normalises a Landview message in place, then returns its word n (1-based):
// leading blanks and trailing commas go, and from the second character on
// every run of commas becomes one (so empty fields vanish and later words
// move forward). A message with fewer than n words gives its last word; an
// empty one gives an empty word. A word number below 1 reads as 1.
QString LV_GetTheWord(QString& text, qint16 n);

// The commands Landview (or a script) sends into the program's command item.
enum class LandviewCommand {
    Ignored, // too short to be a command
    Unknown,
    End,
    SendPosition,     // "RGS"
    LoadCurrent,      // "TCL"
    LoadList,         // "LST"
    LoadMeasure,      // "MEA"
    SaveMeasure,      // "SMT"
    SaveLayerOpen,    // "SOP"
    AppendLayer,      // "APP"
    LoadLayerOpen,    // "ROP"
    WaypointsToLayer, // "LVW"
    TrackToLayer,     // "LVT"
    Upload,
    Download,
    StartRealTime, // "SRT"
    StopRealTime,  // "ERT"
};

// A command text split up: the command and its first five words (word 1,
// upper-cased, is the command's name).
struct LandviewMessage {
    LandviewCommand command = LandviewCommand::Ignored;
    QString name;
    std::array<QString, 5> words;
    // Word n (1 … 5) as LV_GetTheWord gives it.
    const QString& word(int n) const { return words[size_t(qBound(1, n, 5) - 1)]; }
};

// Texts of two characters or fewer are ignored.
LandviewMessage parseLandviewMessage(const QString& text);

} // namespace trekora::hosts
