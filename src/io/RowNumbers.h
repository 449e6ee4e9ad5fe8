#pragma once

#include <QtGlobal>

// Number texts of the table's cells written by integer arithmetic: a long
// track has several per point, and the general conversions they stand in
// for cost more than the rest of the row.
namespace trekora::rownumbers {

// `hundredths` / 100 as the table writes a number (text::numberText): "-12.5",
// "3", "0.07". `buffer` holds 24 characters.
qsizetype hundredthsText(long long hundredths, char* buffer);

// `degrees` with eight decimals, exactly as text::fixedDigits writes them.
qsizetype coordinateText(double degrees, char* buffer, qsizetype capacity);

} // namespace trekora::rownumbers
