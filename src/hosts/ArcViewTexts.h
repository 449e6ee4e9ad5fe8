#pragma once

#include <QString>

// The command texts ArcView's scripts are called with.
namespace trekora::hosts::arcview {

inline QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}
// Load the shapefile the program wrote.
inline QString receiveGarminFile(const QString& path, const QString& type) {
    return QStringLiteral("av.run(\"GPS.ReceiveGarminFile\",{") + quoted(path) + QLatin1Char(',') +
           quoted(type) + QStringLiteral("})");
}
// Write the requested data into the exchange shapefile.
inline QString datatoGarmin(const QString& kind, const QString& description, const QString& path) {
    return QStringLiteral("av.run(\"GPS.DatatoGarmin\",{") + quoted(kind) + QLatin1Char(',') +
           quoted(description) + QLatin1Char(',') + quoted(path) + QStringLiteral("})");
}
// One live position.
inline QString receiveGarminSentence(const QString& pointText) {
    return QStringLiteral("av.run(\"GPS.ReceiveGarminSentence\",{") + pointText +
           QStringLiteral("})");
}
// Tracking stopped.
inline QString removeRealTimeGraphics() {
    return QStringLiteral("av.run(\"GPS.RemoveRealTimeGraphics\",\"\")");
}
// A logging layer was created, or written to.
inline QString addTheme(const QString& path) {
    return QStringLiteral("av.run(\"GPS.AddTheme\",") + quoted(path) + QLatin1Char(')');
}
inline QString refreshShape(const QString& path) {
    return QStringLiteral("av.run(\"GPS.RefreshShape\",") + quoted(path) + QLatin1Char(')');
}

} // namespace trekora::hosts::arcview
