#include "realtime/Geodesy.h"

#include <gtest/gtest.h>

using namespace trekora::realtime;

namespace {

constexpr double kMilesPerDegree = 60 * 1.1515;

// Reference distances from the classic law of cosines, evaluated separately
// for pairs far enough apart that it is accurate.
TEST(GeodesyTest, DistanceAgreesWithTheLawOfCosinesForDistantPairs) {
    struct Case {
        double lon1, lat1, lon2, lat2;
        const char* unit;
        double expected;
    };
    const Case cases[] = {
        {-93, 45, 2.35, 48.85, "M", 4195.228052070967},
        {-93, 45, -93.5, 45.5, "k", 67.99000332588616},
        {-93, 45, -93.5, 45.5, "N", 67.99000332588616 / 1.609344 * 0.8684},
        {0, 0, 180, 0, "", 12436.2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Calculate_Distance(c.lon1, c.lat1, c.lon2, c.lat2, QString::fromLatin1(c.unit)),
                    c.expected, c.expected * 1e-9)
            << c.lon1 << "," << c.lat1 << " " << c.unit;
    EXPECT_DOUBLE_EQ(Distance(45, -93, 48.85, 2.35, "M"),
                     Calculate_Distance(-93, 45, 2.35, 48.85, "M"));
}

// A centimetre along a meridian: the law of cosines rounds this to 0 or
// to about 10 cm; the distance must be the arc itself.
TEST(GeodesyTest, NearbyPositionsKeepCentimetres) {
    const double arcDegrees = 1e-7;
    const double metres = Calculate_Distance(-93, 45, -93, 45 + arcDegrees, "K") * 1000;
    EXPECT_NEAR(metres, arcDegrees * kMilesPerDegree * 1609.344, 1e-6);
    EXPECT_EQ(Calculate_Distance(-93.25, 44.9, -93.25, 44.9, "K"), 0.0);
}

TEST(GeodesyTest, AzimuthFollowsTheQuadrantTable) {
    struct Case {
        double a1, b1, a2, b2, expected;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 90},   {0, 0, 1, 1, 45},    {0, 0, 1, -1, 135}, {0, 0, -1, -1, 225},
        {0, 0, -1, 1, 315}, {0, 0, 0, 1, 360},   {0, 0, 0, -1, 180}, {0, 0, 0, 0, 360},
        {0, 0, -1, 0, 270}, {0, 0, 1, 1e-9, 90}, {5, 5, 5, 5, 360},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Calculate_Azimuth(c.a1, c.b1, c.a2, c.b2), c.expected)
            << c.a1 << "," << c.b1 << " -> " << c.a2 << "," << c.b2;
}

} // namespace
