#include "realtime/AcceptanceRule.h"
#include "realtime/Geodesy.h"

#include <gtest/gtest.h>

using namespace trekora::realtime;

namespace {

// Metres north of 45° N that `metres` of arc make on the program's sphere.
double north(double metres) {
    return 45 + metres / (60 * 1.1515 * 1609.344);
}

TEST(AcceptanceRuleTest, TimeThenDistanceFromTheLastAcceptedPosition) {
    RealTimeOptions options;
    options.timeCheck = true;
    options.timeValue = QStringLiteral("5");
    options.distanceCheck = true;
    options.distanceValue = QStringLiteral("5");
    AcceptanceRule rule;
    const QDateTime t0(QDate(2026, 1, 1), QTime(12, 0, 0));
    EXPECT_TRUE(rule.accepts(options, 45, -93, t0, false)); // the first is always taken
    rule.remember(45, -93, t0);

    struct Case {
        const char* name;
        double metres;
        int seconds;
        bool single;
        bool accepted;
    };
    const Case cases[] = {
        {"3 m after 10 s: the distance test drops it", 3, 10, false, false},
        {"10 m after 4 s: too early", 10, 4, false, false},
        {"6 m after 5 s", 6, 5, false, true},
        {"a single point is never tested", 0, 0, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rule.accepts(options, north(c.metres), -93, t0.addSecs(c.seconds), c.single),
                  c.accepted)
            << c.name;
    // Dropped positions do not move the reference.
    EXPECT_DOUBLE_EQ(rule.last()->latitude, 45);

    // A text without a leading number disables its test.
    options.distanceValue = QStringLiteral("abc");
    EXPECT_TRUE(rule.accepts(options, north(1), -93, t0.addSecs(5), false));
}

// Reference distances from PROJ's geod on the sphere of 60 × 1.1515 statute
// miles per degree (geod +a=6370693.4857 +b=6370693.4857 -I +units=m).
TEST(AcceptanceRuleTest, GeodesicDistancesAgreeWithIndependentValues) {
    struct Case {
        double lon1, lat1, lon2, lat2, metres;
    };
    const Case cases[] = {
        {-93.25, 44.9, -93.2499, 44.9, 7.876},
        {-93.25, 44.9, -93.25, 44.9001, 11.119},
        {0, 0, 1, 1, 157241.816},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Calculate_Distance(c.lon1, c.lat1, c.lon2, c.lat2, "K") * 1000, c.metres, 1e-3);
}

} // namespace
