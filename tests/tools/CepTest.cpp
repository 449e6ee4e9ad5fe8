/*
 * Tests the CEP tools on a waypoint table whose current projection is UTM 15N. They cover reading
 * fixes from table rows or a selection, and the scatter and percentile statistics checked against
 * fixed numbers. They also cover the order given by the bubble sort and the exact report text. The
 * rest covers turning a typed coordinate into a reference point and planning circles for a map
 * frame. Fixture tests load records through the table, while plain tests call the tool functions
 * directly.
 */
#include "support/ProjectionTableFixture.h"
#include "tools/CepInput.h"
#include "tools/CepPlot.h"
#include "tools/CepReport.h"
#include "tools/CepStatistics.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>

using namespace trekora;
using namespace trekora::tools;

namespace {

class CepTest : public test::ProjectionTableFixture {
protected:
    // Loads the checked-in fixture of twenty fixes into the table.
    void loadFixture() {
        // The first line is a header and is skipped by lines.mid(1); records are split on CRLF,
        // and empty pieces are dropped.
        QFile file(test::testData("tools/cep_fixes.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(1))
            ASSERT_TRUE(table.AddRecord(line));
    }
    // The selection runs from column 1 to the last column, so whole rows are chosen, and
    // UpdateSelection lets the table act on it.
    void selectRows(int first, int last) {
        table.grid().setCurrent(first, 1);
        table.grid().setSelection(last, table.grid().cols() - 1);
        table.UpdateSelection();
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    std::vector<Fix> fixes() {
        CepFixes read = ReadCepFixes(table);
        EXPECT_EQ(read.error, CepInputError::None) << read.message.toStdString();
        return read.fixes;
    }
};

// Values computed separately for the fixture (see tests/data/README.md).
TEST_F(CepTest, FixtureAgreesWithSeparatelyComputedValues) {
    loadFixture();
    const std::vector<Fix> f = fixes();
    ASSERT_EQ(f.size(), 20u);
    // Degrees are held to 1e-12, because their spread is about 3e-5; metres are held to 1e-6 or
    // 1e-9.
    const Scatter s = MeanAndDeviation(f);
    EXPECT_NEAR(s.mean.lon, -93.265001619, 1e-9);
    EXPECT_NEAR(s.mean.lat, 44.977788402, 1e-9);
    EXPECT_NEAR(s.deviation.lon, 3.243352373897852e-05, 1e-12);
    EXPECT_NEAR(s.deviation.lat, 2.983938453620291e-05, 1e-12);
    EXPECT_NEAR(s.mean.x, 478000.8158582145, 1e-6);
    EXPECT_NEAR(s.deviation.y, 2.772676189354691, 1e-9);

    struct Case {
        ReferencePoint reference;
        std::array<double, 4> cep;
        double rms;
    };
    // The same fixes are measured from the average point and from a fixed point near it; moving
    // the reference changes every CEP and the RMS.
    const Case cases[] = {
        {AverageReference(s),
         {3.3344529570866337, 6.137295858137856, 7.141400510044008, 8.07514442661559},
         4.079195811583945},
        {{-93.2650, 44.9778, 0, 0},
         {3.1805719783566744, 6.2918218408779945, 8.385477227789282, 9.007167051579746},
         4.280077176450176},
    };
    for (const Case& c : cases) {
        const CepResult r = CalculateCep(f, c.reference);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(r.cep[i], c.cep[i], 1e-6) << kCepKeys[i];
        EXPECT_NEAR(r.rms, c.rms, 1e-6);
        // 2DRMS is expected to be exactly twice the RMS.
        EXPECT_NEAR(r.drms2, 2 * c.rms, 1e-6);
    }
}

// The index is taken over count - 1, so twenty fixes at 50% give 19 × 0.5 = 9.5, which rounds to
// the even 10. At 90% the same count gives 17.1 → 17, and three fixes at 90% give 1.8 → 2.
TEST_F(CepTest, PercentilesTakeTheRoundedIndexHalvesToEven) {
    struct Case {
        int count;
        std::array<int, 4> indices;
    };
    // Two fixes: 0.5 rounds to 0; ten fixes: 4.5 → 4, 8.1 → 8, 8.55 and 8.82 → 9.
    for (const Case& c : {Case{2, {0, 1, 1, 1}}, Case{10, {4, 8, 9, 9}}, Case{20, {10, 17, 18, 19}},
                          Case{3, {1, 2, 2, 2}}})
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(PercentileIndex(c.count - 1, kCepLevels[i]), c.indices[i]) << c.count;

    // Ten fixes due north of the reference, 1 … 10 units away, given in
    // scrambled order: the CEPs are the 5th, 9th, 10th and 10th smallest.
    std::vector<Fix> f;
    // The second field is the latitude, so each fix lies k steps of 1e-5 north of the origin.
    for (int k : {7, 2, 9, 4, 10, 1, 5, 8, 3, 6})
        f.push_back({0, k * 1e-5, 0, 0});
    const CepResult r = CalculateCep(f, {0, 0, 0, 0});
    // A single fix one step away gives the distance of one step. The expectations then do not
    // depend on how degrees become metres.
    const double unit = CalculateCep({{0, 1e-5, 0, 0}}, {0, 0, 0, 0}).cep[0];
    EXPECT_NEAR(r.cep[0], 5 * unit, 1e-9);
    EXPECT_NEAR(r.cep[1], 9 * unit, 1e-9);
    EXPECT_NEAR(r.cep[2], 10 * unit, 1e-9);
    EXPECT_NEAR(r.cep[3], 10 * unit, 1e-9);
}

// Sizes 0 and 1 test the empty and single cases, values below 20 force duplicates, and seed 5
// makes every run draw the same values.
TEST(CepSortTest, BubbleSortOrdersAsTheStandardSort) {
    QRandomGenerator random(5);
    for (int size : {0, 1, 2, 7, 200}) {
        std::vector<double> values;
        for (int i = 0; i < size; ++i)
            values.push_back(double(random.bounded(20))); // with duplicates
        for (bool descending : {false, true}) {
            std::vector<double> bubble = values;
            BubbleSort(bubble, descending);
            std::vector<double> expected = values;
            if (descending)
                std::sort(expected.begin(), expected.end(), std::greater<>());
            else
                std::sort(expected.begin(), expected.end());
            EXPECT_EQ(bubble, expected) << size << " " << descending;
        }
    }
}

// The report uses US grouping separators, six decimals for the mean and SD, and two for the CEPs
// and accuracies. Lines end in CRLF with no break after the last, and 1234.5 shows the grouping in
// a CEP.
TEST_F(CepTest, ReportTextIsExact) {
    CepResult r;
    r.scatter.mean = {-93.265001619, 44.977788402, 478000.8158582, 4980000.7597008};
    r.scatter.deviation = {3.2433e-05, 2.9839e-05, 3.2212371, 2.7726762};
    r.cep = {3.3344, 6.137, 7.146, 1234.5};
    r.rms = 4.0792;
    r.drms2 = 8.1584;
    const QString expected = "RESULTS: 12/13/2026 9:15:43 AM\r\n\r\n"
                             "MEAN XY: -93.265002, 44.977788\r\n"
                             "         478,000.815858, 4,980,000.759701\r\n\r\n"
                             "SD: 0.000032, 0.000030\r\n"
                             "    3.221237, 2.772676\r\n\r\n"
                             "Circular Error of Probabilities (CEP) in Meters:\r\n"
                             "    50% = 3.33\r\n"
                             "    90% = 6.14\r\n"
                             "    95% = 7.15\r\n"
                             "    98% = 1,234.50\r\n\r\n"
                             "Horizontal Accuracy in Meters:\r\n"
                             "    RMS   = 4.08\r\n"
                             "    2DRMS = 8.16";
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(
        CepReportText(r, GeneralDateText(QDateTime(QDate(2026, 12, 13), QTime(9, 15, 43)), us), us),
        expected);
}

// With one record and no selection, the whole table is read and refused before any cell is parsed.
TEST_F(CepTest, InputRefusesTooFewRowsAndUnreadableCellsByRecord) {
    addWaypoint("44.9", "-93.2", "4980000", "478000");
    CepFixes one = ReadCepFixes(table);
    EXPECT_EQ(one.error, CepInputError::TooFewRows);
    EXPECT_EQ(one.message, "Only one record selected. You must have at least 2 records selected "
                           "in the Data Table to calculate CEP");

    addWaypoint("44.91", "-93.21", "4980001", "478001");
    addWaypoint("44.92", "-93.22", "", "478002");
    addWaypoint("44.93", "abc", "4980003", "478003");
    // Record 3's empty y_proj is the one reported, not record 4's "abc", and no fixes are returned
    // once a cell fails.
    const CepFixes bad = ReadCepFixes(table);
    EXPECT_EQ(bad.error, CepInputError::UnreadableCell);
    EXPECT_TRUE(bad.fixes.empty());
    EXPECT_EQ(bad.message, "Record 3 has no numeric y_proj (\"\"). CEP needs long, lat, x_proj "
                           "and y_proj in every record.");

    // A selection of whole rows restricts the calculation to them.
    selectRows(1, 2);
    // Rows 1 and 2 are both numeric, so the bad records 3 and 4 outside the selection no longer
    // matter.
    const std::vector<Fix> two = fixes();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_DOUBLE_EQ(two[1].lon, -93.21);
    EXPECT_DOUBLE_EQ(two[1].y, 4980001);
    // A one-row selection is refused just like a one-record table.
    selectRows(2, 2);
    EXPECT_EQ(ReadCepFixes(table).error, CepInputError::TooFewRows);
}

TEST_F(CepTest, KnownCoordinateIsLatLongOrTheInverseOfTheCurrentProjection) {
    // With false, the texts are read as longitude and latitude unchanged.
    const std::optional<ReferencePoint> plain = KnownReference("-93.25", "44.9", false);
    ASSERT_TRUE(plain);
    EXPECT_DOUBLE_EQ(plain->lon, -93.25);
    EXPECT_DOUBLE_EQ(plain->lat, 44.9);

    // NAD83 / UTM 15N: easting 500000 lies on the central meridian, 93 W.
    const std::optional<ReferencePoint> projected = KnownReference("500000", "4972000", true);
    ASSERT_TRUE(projected);
    EXPECT_NEAR(projected->lon, -93, 1e-6);
    EXPECT_NEAR(projected->lat, 44.9, 0.01);
    EXPECT_DOUBLE_EQ(projected->x, 500000);
    EXPECT_DOUBLE_EQ(projected->y, 4972000);

    QString error;
    // On failure the result is empty and the optional error text gets the message.
    EXPECT_FALSE(KnownReference("x", "1", false, &error));
    EXPECT_EQ(error, "X and Y must be numbers.");
}

TEST(CepPlotTest, CirclesAreInMapUnitsAndStopWhenUnitsAreUnknown) {
    // The first point is the reference as longitude, latitude, x and y; the second lists the four
    // CEP radii in level order.
    PlotCollection plot{{-93.25, 44.9, 478000, 4972000}, {1, 2, 3, 4}};
    // Key "95" picks the third radius; "99" is not a level, so no radius is returned.
    EXPECT_EQ(plot.radius("95"), 3);
    EXPECT_FALSE(plot.radius("99"));

    int asked = 0;
    const UnitsQuestion feet = [&asked] {
        ++asked;
        return std::optional<double>(0.3048);
    };
    const UnitsQuestion cancel = [&asked] {
        ++asked;
        return std::optional<double>();
    };
    DataFrame metres{FrameSystem::Projected, 1.0,
                     [](double, double) { return std::optional<QPointF>(QPointF(10, 20)); }};
    // Known metre units and a projector: the centre comes from the projector, and the units
    // question is never asked.
    CepDrawing d = PlanCepPlot(plot, metres, feet);
    EXPECT_EQ(d.centre, QPointF(10, 20));
    ASSERT_EQ(d.circles.size(), 4u);
    EXPECT_EQ(d.circles[3].key, "98");
    EXPECT_DOUBLE_EQ(d.circles[3].radius, 4);
    EXPECT_EQ(asked, 0);

    // Units the map does not name are asked for once per plot.
    DataFrame unknown{FrameSystem::Projected, std::nullopt, {}};
    // With no projector the centre stays the raw x/y. Each radius is divided by the answered
    // factor: 1 m / 0.3048 ≈ 3.28 map units.
    d = PlanCepPlot(plot, unknown, feet);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d.centre, QPointF(478000, 4972000)); // no projection: x/y as they are
    ASSERT_EQ(d.circles.size(), 4u);
    EXPECT_NEAR(d.circles[0].radius, 1 / 0.3048, 1e-12);

    // Cancel, or a factor that is no length: the marker only.
    d = PlanCepPlot(plot, unknown, cancel);
    EXPECT_TRUE(d.circles.empty());
    EXPECT_TRUE(d.messages.empty());
    // A negative factor is refused like a cancel.
    d = PlanCepPlot(plot, unknown, [] { return std::optional<double>(-2); });
    EXPECT_TRUE(d.circles.empty());

    // A geographic map: the marker, the error once, no circles.
    d = PlanCepPlot(plot, DataFrame{FrameSystem::Geographic, std::nullopt, {}}, feet);
    EXPECT_TRUE(d.circles.empty());
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].title, "ERROR");
    EXPECT_TRUE(d.messages[0].text.endsWith(
        " : Cannot plot CEP without a projected Data Frame.\r\nPlease set the Dataframe "
        "projection properties and try again."));

    // Centre (1,1), radius 2 and four segments give five points, the first repeated at the end.
    // The second point lies straight above the centre, at y = 3.
    const std::vector<QPointF> ring = CircleRing({1, 1}, 2, 4);
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring.front(), ring.back());
    EXPECT_NEAR(ring[1].y(), 3, 1e-12);
}

} // namespace
