/*
 * Tests for the longitude/latitude box around data, the UTM zone that fits a point, and the advice
 * given when data lie outside the current projection's area. ExtentBuilder collects points and
 * yields a LonLatBox, whose west may exceed east when it crosses the antimeridian. That box drives
 * containsPoint/containsBox, fittingUtmZone on its centre, and adviseOnExtent against a catalogue
 * and code. adviseOnTable gets the same advice from the fixture table's records and the code
 * stored in Settings.
 */
#include "proj/FittingProjection.h"
#include "core/Settings.h"
#include "support/ProjectionTableFixture.h"

#include <vector>

using namespace trekora;

namespace {

// A missing extent records a failure but returns a default box, so the caller's checks still run
// and report.
LonLatBox extentOf(const std::vector<std::pair<double, double>>& lonLat) {
    ExtentBuilder builder;
    for (const auto& [lon, lat] : lonLat)
        builder.add(lon, lat);
    const auto box = builder.extent();
    EXPECT_TRUE(box.has_value());
    return box.value_or(LonLatBox{});
}

} // namespace

// The box is the narrowest that holds the points, the widest empty stretch
// of longitude left out, wherever it lies on the circle.
TEST(DataExtentTest, NarrowestBoxAroundThePoints) {
    // The west, east, south and north bounds and the centre longitude expected for each set of
    // points.
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        double west, east, south, north, centreLon;
    };
    // Fiji trace: the widest empty stretch runs east from -179.9 to 178.5, so the box runs from
    // 178.5 to -179.9 and is 1.6 wide, with centre 178.5 + 0.8 = 179.3. For "wide and across", the
    // gaps are 170 (-170 to 0), 100 and 90, so 0 to -170 is kept and the centre is 0 + 190/2 = 95.
    const Case cases[] = {
        {"one point", {{-95.2, 47.2}}, -95.2, -95.2, 47.2, 47.2, -95.2},
        {"Minnesota walk",
         {{-95.21, 47.19}, {-95.18, 47.24}, {-95.19, 47.22}},
         -95.21,
         -95.18,
         47.19,
         47.24,
         -95.195},
        {"Fiji across the antimeridian",
         {{178.5, -17.8}, {-179.9, -16.5}, {179.2, -18.1}},
         178.5,
         -179.9,
         -18.1,
         -16.5,
         179.3},
        {"180 and -180 are one meridian", {{180, 10}, {-180, 11}}, -180, -180, 10, 11, -180},
        {"wide but not across", {{-100, 0}, {100, 1}, {0, 2}}, -100, 100, 0, 2, 0},
        {"wide and across", {{-170, 0}, {100, 1}, {0, 2}}, 0, -170, 0, 2, 95},
        {"points a hair apart in different bins",
         {{-96.0000001, 45}, {-95.9999999, 45}},
         -96.0000001,
         -95.9999999,
         45,
         45,
         -96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LonLatBox box = extentOf(c.points);
        EXPECT_DOUBLE_EQ(box.west, c.west);
        EXPECT_DOUBLE_EQ(box.east, c.east);
        EXPECT_DOUBLE_EQ(box.south, c.south);
        EXPECT_DOUBLE_EQ(box.north, c.north);
        // The centre can wrap past 180, so it is compared with a tolerance rather than exactly.
        EXPECT_NEAR(box.centreLongitude(), c.centreLon, 1e-9);
    }
}

// A NaN longitude, longitude 200 and latitude 91 are all dropped and not counted.
TEST(DataExtentTest, SkipsUnusablePositionsAndCoversTheWorld) {
    ExtentBuilder builder;
    EXPECT_FALSE(builder.extent());
    builder.add(std::nan(""), 10);
    builder.add(200, 10);
    builder.add(10, 91);
    EXPECT_FALSE(builder.extent());
    EXPECT_EQ(builder.count(), 0);

    // 360 points one degree apart leave equal one-degree gaps; the expected width is a full 360,
    // not 359 with one gap left out.
    for (int lon = -180; lon < 180; ++lon)
        builder.add(lon + 0.5, 0);
    const auto world = builder.extent();
    ASSERT_TRUE(world);
    EXPECT_DOUBLE_EQ(world->width(), 360);
}

TEST(DataExtentTest, BoxesAcrossTheAntimeridianContainEachOther) {
    // The fields are west, south, east, north; west > east means the box crosses the antimeridian.
    const LonLatBox nad83{167.65, 14.92, -40.73, 86.45}; // as PROJ gives EPSG:4269
    EXPECT_TRUE(nad83.containsPoint(172, 52));           // Attu
    EXPECT_TRUE(nad83.containsPoint(-93, 45));           // Minnesota
    EXPECT_FALSE(nad83.containsPoint(14, 50));           // Prague
    EXPECT_TRUE(nad83.containsBox({170, 50, -175, 55}));
    // A west of 160 sticks out past 167.65.
    EXPECT_FALSE(nad83.containsBox({160, 50, -175, 55}));
    EXPECT_FALSE(nad83.containsBox({-50, 50, -30, 55}));
    const LonLatBox zone15{-96, 25.61, -90, 84};
    // Bounds are inclusive: a box on both edges still counts as inside.
    EXPECT_TRUE(zone15.containsBox({-96, 45, -90, 46})); // edges are inside
    EXPECT_FALSE(zone15.containsBox({170, 45, -91, 46}));
    // A default-built box contains even a box that crosses the antimeridian.
    EXPECT_TRUE(LonLatBox{}.containsBox({170, -10, -170, 10}));
}

class FittingProjectionTest : public test::ProjectionTableFixture {};

// The zone of the data's centre: NAD83 in North America, WGS 84 north or
// south elsewhere, a boundary meridian in the zone east of it.
TEST_F(FittingProjectionTest, ZoneOfTheCentre) {
    // Expected EPSG code and name of the zone for a point; NAD83 codes are 269xx except Attu's
    // 3372, and WGS 84 codes are 326xx north and 327xx south.
    struct Case {
        double lon, lat;
        const char* code;
        const char* name;
    };
    // Zone = floor((lon + 180) / 6) + 1, e.g. -96.0 gives 84/6 = 14 and zone 15, while -96.0000001
    // gives zone 14. At 180 the zone stays 60 rather than becoming 61.
    const Case cases[] = {
        {-95.2, 47.2, "26915", "NAD83 / UTM zone 15N"},
        {-119.6, 37.7, "26911", "NAD83 / UTM zone 11N"},
        {-96.0, 45.0, "26915", "NAD83 / UTM zone 15N"},
        {-96.0000001, 45.0, "26914", "NAD83 / UTM zone 14N"},
        {14.4, 50.1, "32633", "WGS 84 / UTM zone 33N"},
        {12.0, 50.1, "32633", "WGS 84 / UTM zone 33N"},
        {151.2, -33.9, "32756", "WGS 84 / UTM zone 56S"},
        {-43.2, -22.9, "32723", "WGS 84 / UTM zone 23S"},
        {-99.1, 19.4, "32614", "WGS 84 / UTM zone 14N"}, // Mexico City: south of NAD83's zone
        {178.4, -18.1, "32760", "WGS 84 / UTM zone 60S"},
        {180.0, 10.0, "32660", "WGS 84 / UTM zone 60N"},
        {-180.0, 10.0, "32601", "WGS 84 / UTM zone 1N"},
        {173.2, 52.9, "3372", "NAD83 / UTM zone 59N"}, // Attu, Aleutians
        {-147.7, 64.8, "26906", "NAD83 / UTM zone 6N"},
        {0.0, 0.0, "32631", "WGS 84 / UTM zone 31N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.lon).arg(c.lat).toStdString());
        const SuggestedSystem zone = fittingUtmZone(c.lon, c.lat);
        EXPECT_EQ(zone.code, c.code);
        EXPECT_EQ(zone.name, c.name);
    }
}

// adviseOnExtent takes the box, the catalogue name and the current code; message() is for the
// user, warning() for a log line.
TEST_F(FittingProjectionTest, AdviceInsideAndOutsideTheCurrentArea) {
    // Itasca State Park in NAD83 / UTM 15N: nothing to say.
    const ExtentAdvice inside = adviseOnExtent({-95.22, 47.18, -95.17, 47.25}, "epsg", "26915");
    EXPECT_FALSE(inside.outside);
    EXPECT_EQ(inside.message(), "");
    EXPECT_EQ(inside.warning(), "");

    // Yosemite Valley in the same system.
    const ExtentAdvice yosemite = adviseOnExtent({-119.68, 37.71, -119.50, 37.76}, "epsg", "26915");
    EXPECT_TRUE(yosemite.outside);
    EXPECT_EQ(yosemite.message(), "The data lie outside the area of NAD83 / UTM zone 15N. Use "
                                  "NAD83 / UTM zone 11N? (File, Set Projection)");
    EXPECT_EQ(yosemite.warning(),
              "warning: the data lie outside the area of NAD83 / UTM zone 15N (EPSG:26915); "
              "NAD83 / UTM zone 11N (EPSG:26911) fits them");

    // Data across two zones with the centre in the current one: the
    // warning stands, but there is nothing better to offer.
    const ExtentAdvice straddling = adviseOnExtent({-97, 45, -89, 46}, "epsg", "26915");
    EXPECT_TRUE(straddling.outside);
    EXPECT_FALSE(straddling.suggestion);
    EXPECT_EQ(straddling.message(), "The data lie outside the area of NAD83 / UTM zone 15N.");

    // Fiji, across the antimeridian, from WGS 84 longitude/latitude: fits.
    const LonLatBox fiji{177.2, -19.2, -179.8, -16.1};
    EXPECT_FALSE(adviseOnExtent(fiji, "epsg", "4326").outside);
    // ... and from UTM 15N: the zone of its centre, not of a naive mean.
    const ExtentAdvice fromMinnesota = adviseOnExtent(fiji, "epsg", "26915");
    ASSERT_TRUE(fromMinnesota.suggestion);
    EXPECT_EQ(fromMinnesota.suggestion->code, "32760");
}

TEST_F(FittingProjectionTest, TableInTheCurrentProjection) {
    // An empty table gives no advice at all.
    EXPECT_FALSE(adviseOnTable(table)); // no records
    addWaypoint("47.19500000", "-95.20700000");
    // The rows with empty or non-numeric latitude are skipped; the single usable row is enough for
    // advice.
    addWaypoint("", "");
    addWaypoint("north", "-95.2");
    auto advice = adviseOnTable(table);
    ASSERT_TRUE(advice);
    EXPECT_FALSE(advice->outside);

    addWaypoint("-33.86000000", "151.21000000");
    addWaypoint("-33.90000000", "151.17000000");
    // The Minnesota and Sydney rows together lie outside zone 33N.
    Settings::set("proj", "proj", "32633");
    advice = adviseOnTable(table);
    ASSERT_TRUE(advice);
    EXPECT_TRUE(advice->outside);
    EXPECT_EQ(advice->current, "WGS 84 / UTM zone 33N");
}
