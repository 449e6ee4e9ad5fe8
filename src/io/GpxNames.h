#pragma once

#include <QString>

// GPX files name what the table keeps as receiver codes: waypoint symbols
// ("Campground", "Flag, Blue"; the table holds the symbol catalogue's codes),
// the waypoint display option and the track colour of the receivers'
// extensions.
namespace trekora::gpxnames {

// The table code of a GPX symbol name, compared without regard to case; a
// number is taken as the code itself; an unknown or empty name is the plain
// waypoint symbol, 18.
int code(const QString& name);
// The GPX name of a symbol cell's code; empty for a cell that is no code.
// A code the catalogue lacks is written as its number.
QString name(const QString& cell);

// Display option: "SymbolAndName" 0, "SymbolOnly" 1, "SymbolAndDescription"
// 2; none for another name or code.
QString displayCode(const QString& mode);
QString displayMode(const QString& cell);
// Track colour: "Black" 0 … "White" 15, "Transparent" 16.
QString colorCode(const QString& name);
QString colorName(const QString& cell);

} // namespace trekora::gpxnames
