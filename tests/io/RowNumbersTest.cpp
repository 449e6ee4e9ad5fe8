// The integer-arithmetic number texts of GPX rows write exactly what the
// table's general conversions write.
#include "io/RowNumbers.h"
#include "core/TextConventions.h"

#include <gtest/gtest.h>
#include <random>

using namespace trekora;

namespace {

// The function writes into the buffer and returns how many characters it used.
std::string coordinate(double degrees) {
    char buffer[64];
    return std::string(buffer, size_t(rownumbers::coordinateText(degrees, buffer, sizeof buffer)));
}

// Eight fixed decimals, as the table shows lat and long, e.g. "29.44557120".
std::string general(double degrees) {
    char buffer[64];
    return std::string(buffer, size_t(text::fixedDigits(degrees, 8, buffer, sizeof buffer)));
}

} // namespace

TEST(RowNumbers, WriteWhatTheGeneralConversionsWrite) {
    // Edge cases: signed zero, values that round at the eighth decimal such as 5e-9 and
    // 179.999999995, and a value far outside any coordinate range.
    std::vector<double> coordinates = {0.0,        -0.0,         -1e-9,         4e-9,
                                       5e-9,       -5e-9,        0.125,         -98.60664100,
                                       29.4455712, 179.99999999, 179.999999995, -179.999999995,
                                       90.0,       1e-8,         123456.7890123};
    // A fixed seed makes every run test the same values.
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> degrees(-180.0, 180.0);
    std::uniform_int_distribution<long long> units(-18000000000LL, 18000000000LL);
    for (int i = 0; i < 20000; ++i) {
        coordinates.push_back(degrees(random));
        // As files write them: a few decimals, parsed to the nearest double.
        coordinates.push_back(double(units(random)) / 1e8);
        coordinates.push_back(double(units(random) / 1000) / 1e5);
    }
    for (const double c : coordinates)
        ASSERT_EQ(coordinate(c), general(c)) << c;

    std::uniform_int_distribution<long long> hundredths(-100000000, 100000000);
    // Counts of hundredths: 12345 must give what numberText gives for 123.45.
    std::vector<long long> values = {0, 1, -1, 7, 10, -10, 70, 100, 12345, -99999, 999999999999999};
    for (int i = 0; i < 20000; ++i)
        values.push_back(hundredths(random));
    for (const long long h : values) {
        char buffer[24];
        const QString ours = QString::fromLatin1(buffer, rownumbers::hundredthsText(h, buffer));
        ASSERT_EQ(ours, text::numberText(double(h) / 100.0)) << h;
    }
}
