// The pipelines written out from catalogue definitions against PROJ's own
// search through its database, which they stand in for.
#include "proj/DirectPipeline.h"
#include "proj/CoordinateSystems.h"
#include "proj/ProjectionBridge.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <proj.h>

using namespace trekora;

namespace {

struct Point {
    double lon, lat;
};

// What PROJ's own search makes of the point, forward or back.
Point searched(const QString& definition, bool forward, Point p) {
    PJ_CONTEXT* context = proj_context_create();
    proj_context_set_enable_network(context, 0);
    const QByteArray target = (definition + " +type=crs").toUtf8();
    PJ* op = proj_create_crs_to_crs(context, "+proj=latlong +datum=WGS84 +type=crs",
                                    target.constData(), nullptr);
    PJ_COORD c = proj_coord(p.lon, p.lat, 0, 0);
    if (op)
        c = proj_trans(op, forward ? PJ_FWD : PJ_INV, c);
    proj_destroy(op);
    proj_context_destroy(context);
    return {c.xy.x, c.xy.y};
}

} // namespace

class DirectPipelineTest : public test::TestEnvironment {
protected:
    void TearDown() override {
        ProjectionBridge::instance().reset();
        test::TestEnvironment::TearDown();
    }
};

TEST_F(DirectPipelineTest, WrittenOutPipelinesGivePROJsOwnResults) {
    struct Case {
        const char* code;
        Point at;
        bool direct; // written out rather than searched
    };
    // Seven- and three-parameter shifts, a zero shift on GRS80, WGS 84,
    // NAD83 inside and outside the area of its null shift (Hawaii, the
    // Aleutians west of the date line), US feet, longitude/latitude, an
    // ellipsoid without any shift, and what is left to PROJ (NAD27 grids,
    // the web Mercator's null grid).
    const Case cases[] = {
        {"27700", {-0.1, 51.5}, true},     {"31370", {4.35, 50.85}, true},
        {"23031", {2.3, 48.8}, true},      {"2154", {2.3, 48.8}, true},
        {"32633", {15, 50}, true},         {"26915", {-93.5, 45}, true},
        {"26963", {-157.97, 21.47}, true}, {"3373", {177, 52.3}, true},
        {"2263", {-74, 40.7}, true},       {"4269", {-100, 40}, true},
        {"4326", {-93, 45}, true},         {"2009", {-58.5, 47}, true},
        {"26715", {-93.5, 45}, false},     {"3857", {-93, 45}, false},
    };
    auto& bridge = ProjectionBridge::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto system = findCoordinateSystem(c.code);
        ASSERT_TRUE(system);
        EXPECT_EQ(directPipeline(system->definition).has_value(), c.direct);
        const bool geographic = system->definition.startsWith("+proj=longlat");
        const double tolerance = geographic ? 1e-9 : 1e-6;
        const Point expected = searched(system->definition, true, c.at);
        double x = c.at.lon, y = c.at.lat;
        ASSERT_TRUE(bridge.transform(system->definition, true, &x, &y, 1));
        EXPECT_NEAR(x, expected.lon, tolerance);
        EXPECT_NEAR(y, expected.lat, tolerance);
        ASSERT_TRUE(bridge.transform(system->definition, false, &x, &y, 1));
        const Point back = searched(system->definition, false, expected);
        EXPECT_NEAR(x, back.lon, 1e-9);
        EXPECT_NEAR(y, back.lat, 1e-9);
    }
}

TEST_F(DirectPipelineTest, NAD83PointsOnBothSidesOfTheNullShiftInOneCall) {
    // Minnesota, Hawaii and Attu in one block: each gets PROJ's choice.
    const QString nad83 = findCoordinateSystem("4269")->definition;
    std::vector<Point> points = {{-93.5, 45}, {-157.9, 21.4}, {173.2, 52.9}, {-100, 40}};
    std::vector<double> x, y;
    for (const Point& p : points) {
        x.push_back(p.lon);
        y.push_back(p.lat);
    }
    ASSERT_TRUE(ProjectionBridge::instance().transform(nad83, true, x.data(), y.data(), x.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        const Point expected = searched(nad83, true, points[i]);
        EXPECT_NEAR(x[i], expected.lon, 1e-9) << i;
        EXPECT_NEAR(y[i], expected.lat, 1e-9) << i;
    }
    EXPECT_NE(y[1], points[1].lat) << "Hawaii's NAD83 is shifted";
}

TEST_F(DirectPipelineTest, LeavesToPROJWhatItCannotWriteOutExactly) {
    for (const char* definition : {
             "+proj=utm +zone=15 +datum=NAD27 +units=m +no_defs",
             "+proj=longlat +ellps=intl +pm=paris +no_defs",
             "+proj=tmerc +ellps=GRS80 +axis=wsu +no_defs",
             "+proj=stere +lat_0=-90 +R=3396190 +units=m +no_defs", // Mars
             "+proj=utm +zone=15 +ellps=GRS80 +nadgrids=@null",
             "+proj=utm +zone=15 +datum=WGS84 +towgs84=1,2,3",
             "+proj=utm +zone=15 +ellps=GRS80 +towgs84=1,2",
             "+proj=utm +zone=15 +ellps=GRS80 +ellps=intl",
             "+proj=utm +zone=15",
             "+proj=pipeline +step +proj=utm +zone=15 +ellps=GRS80",
             "proj=utm +zone=15 +ellps=GRS80",
         })
        EXPECT_FALSE(directPipeline(definition)) << definition;
    // A definition PROJ rejects is rejected either way.
    double x = 1, y = 1;
    EXPECT_FALSE(
        ProjectionBridge::instance().transform("+proj=nonsense +ellps=GRS80", true, &x, &y, 1));
    EXPECT_EQ(x, 1);
}
