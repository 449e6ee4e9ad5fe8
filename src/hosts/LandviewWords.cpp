/*
 * Splits the comma-separated command texts Landview sends into words and maps the first word to a
 * command. normalise tidies the text in place. LV_GetTheWord counts commas in the tidied text to
 * cut out one word. parseLandviewMessage calls LV_GetTheWord five times, each on a fresh copy,
 * since every call rewrites its argument.
 */
#include "hosts/LandviewWords.h"

#include <utility>

namespace trekora::hosts {

namespace {

void normalise(QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    // Only plain spaces at the front and commas at the end are removed; trailing spaces and
    // leading commas stay.
    qsizetype end = text.size();
    while (end > start && text.at(end - 1) == QLatin1Char(','))
        --end;
    QString result;
    result.reserve(end - start);
    // A comma is dropped only when the result already ends in one and holds more than one
    // character, so "a,,b" becomes "a,b".
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text.at(i);
        // The first character stays whatever it is.
        if (c == QLatin1Char(',') && i > start && result.endsWith(QLatin1Char(',')) &&
            result.size() > 1)
            continue;
        result += c;
    }
    text = std::move(result);
}

} // namespace

QString LV_GetTheWord(QString& text, qint16 n) {
    normalise(text);
    if (text.isEmpty())
        return {};
    const int wanted = n < 1 ? 1 : n;
    int word = 1;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(','))
            continue;
        // For "RGS,12,5" and n 2, the comma at 3 moves from to 4 and the comma at 6 returns mid(4,
        // 2), "12"; n 5 falls through and returns "5".
        if (word == wanted)
            return text.mid(from, i - from);
        ++word;
        from = i + 1;
    }
    // Word `wanted` is the last one, or the text has fewer words: the last.
    return text.mid(from);
}

LandviewMessage parseLandviewMessage(const QString& text) {
    LandviewMessage message;
    // The length test runs on the raw text, so three spaces pass it, normalise to nothing and end
    // as Unknown with an empty name.
    if (text.size() <= 2)
        return message;
    for (int n = 1; n <= 5; ++n) {
        QString copy = text;
        message.words[size_t(n - 1)] = LV_GetTheWord(copy, qint16(n));
    }
    message.name = message.words[0].toUpper();
    static const std::pair<const char*, LandviewCommand> kNames[] = {
        {"END", LandviewCommand::End},           {"RGS", LandviewCommand::SendPosition},
        {"TCL", LandviewCommand::LoadCurrent},   {"LST", LandviewCommand::LoadList},
        {"MEA", LandviewCommand::LoadMeasure},   {"SMT", LandviewCommand::SaveMeasure},
        {"SOP", LandviewCommand::SaveLayerOpen}, {"APP", LandviewCommand::AppendLayer},
        {"ROP", LandviewCommand::LoadLayerOpen}, {"LVW", LandviewCommand::WaypointsToLayer},
        {"LVT", LandviewCommand::TrackToLayer},  {"UPLOAD", LandviewCommand::Upload},
        {"DOWNLOAD", LandviewCommand::Download}, {"SRT", LandviewCommand::StartRealTime},
        {"ERT", LandviewCommand::StopRealTime},
    };
    message.command = LandviewCommand::Unknown;
    for (const auto& [name, command] : kNames)
        if (message.name == QLatin1String(name))
            message.command = command;
    return message;
}

} // namespace trekora::hosts
