/*
 * Tests the linking of photos to GPS records and the image-table helpers. In date mode, a record's
 * time text goes into the match along with each image's time, the calibration in seconds and the
 * threshold, which must be strictly exceeded by the distance to refuse a link. A threshold of 0
 * means no limit. Ties go to the first image listed. In non-date mode, images pair with records in
 * order. A random test checks the sorted time index against a plain scan. Other tests check row
 * moves, deletes, sorts, renames and preview sizing.
 */
#include "tools/HotlinkMatch.h"
#include "support/TestEnvironment.h"
#include "table/DataGrid.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"
#include "tools/ImageTable.h"

#include <QRandomGenerator>

using namespace trekora;
using namespace trekora::tools;

namespace {

class HotlinkMatchTest : public test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        FieldSettings::SetFieldSettings({});
    }
    void addWaypoint(const QString& ident, const QString& comment) {
        // The fields are the ident, fixed coordinates, zero x/y and the comment, which carries the
        // time text the match reads.
        ASSERT_TRUE(table.AddRecord("WAYPOINT;" + ident + ";44.9;-93.2;0;0;" + comment));
    }
    QString fileName(int row) const {
        return table.grid().text(row, table.FindColumn(QStringLiteral("filename")));
    }
    // The folder "/photos" is joined to each linked file name.
    MatchOutcome match(const std::vector<ImageEntry>& images, std::int64_t threshold,
                       std::int64_t calibration, MatchMode mode = MatchMode::BestDate) {
        return MatchImages(table, images,
                           {mode, threshold, calibration, QStringLiteral("/photos")});
    }

    HeadlessTableHost host;
    GpsTable table{host};
};

TEST_F(HotlinkMatchTest, BestDateMatchFollowsThresholdCalibrationAndTableOrder) {
    struct Case {
        const char* name;
        std::vector<ImageEntry> images;
        const char* record;
        std::int64_t threshold, calibration;
        const char* linked; // empty: the cell keeps its value
    };
    const std::vector<ImageEntry> twoImages{{"a.jpg", "2005:07:04 09:01:00"},
                                            {"b.jpg", "2005:07:04 09:08:00"}};
    const std::vector<ImageEntry> tie{{"early.jpg", "2005:07:04 09:03:00"},
                                      {"late.jpg", "2005:07:04 09:07:00"}};
    const std::vector<ImageEntry> tieReversed{tie[1], tie[0]};
    const Case cases[] = {
        {"3 minutes beats 4", twoImages, "7/4/2005 9:05:00", 300, 0, "/photos/b.jpg"},
        {"nothing within 2 minutes", twoImages, "7/4/2005 9:05:00", 120, 0, ""},
        {"threshold reached is not below it", twoImages, "7/4/2005 9:05:00", 180, 0, ""},
        {"one second more accepts", twoImages, "7/4/2005 9:05:00", 181, 0, "/photos/b.jpg"},
        {"threshold 0 has no limit", twoImages, "7/4/2005 19:05:00", 0, 0, "/photos/b.jpg"},
        {"camera an hour ahead",
         {{"c.jpg", "2005:07:04 10:00:00"}},
         "7/4/2005 9:00:00",
         1,
         3600,
         "/photos/c.jpg"},
        {"camera behind", twoImages, "7/4/2005 9:09:00", 60, -480, "/photos/a.jpg"},
        {"equal distances: first listed", tie, "7/4/2005 9:05:00", 0, 0, "/photos/early.jpg"},
        {"equal distances, other order", tieReversed, "7/4/2005 9:05:00", 0, 0, "/photos/late.jpg"},
        {"receiver comment", twoImages, "CRTD 09:07 04-JUL-05", 0, 0, "/photos/b.jpg"},
        {"record not a date", twoImages, "no time", 0, 0, ""},
        {"image without a time", {{"x.jpg", ""}}, "7/4/2005 9:05:00", 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from one fresh record with an empty file name, so an empty cell
        // afterwards proves no link was written.
        table.ResetTable();
        addWaypoint("w1", QString::fromLatin1(c.record));
        table.grid().setText(1, table.FindColumn("filename"), "");
        const MatchOutcome outcome = match(c.images, c.threshold, c.calibration);
        EXPECT_EQ(fileName(1), QString::fromLatin1(c.linked)) << c.name;
        EXPECT_EQ(outcome.linked, *c.linked ? 1 : 0) << c.name;
    }
}

TEST_F(HotlinkMatchTest, AnEarlierLinkStaysWhenNothingMatches) {
    // The image is about three hours off and outside 60 s. The earlier file name is left alone and
    // counted as out of range.
    addWaypoint("w1", "7/4/2005 9:05:00");
    table.grid().setText(1, table.FindColumn("filename"), "/old/link.jpg");
    const MatchOutcome outcome = match({{"a.jpg", "2005:07:04 12:00:00"}}, 60, 0);
    EXPECT_EQ(fileName(1), "/old/link.jpg");
    EXPECT_EQ(outcome.outOfRange, 1);
}

// The sorted index must pick exactly what a scan over every image in table
// order picks (smallest distance, first in table order, strictly below the
// threshold), also with images and records that know their UTC offset.
TEST(ImageTimeIndexTest, AgreesWithAScanOfEveryImage) {
    QRandomGenerator random(17);
    const QDateTime base(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    auto timeText = [&](bool offset) {
        // Times fall in a four-hour window. A third carry a UTC offset, and about one image in ten
        // has no time at all.
        QString t = base.addSecs(random.bounded(4 * 3600)).toString("yyyy:MM:dd HH:mm:ss");
        if (offset)
            t += random.bounded(2) ? "+02:00" : "-01:00";
        return t;
    };
    std::vector<ImageEntry> images;
    for (int i = 0; i < 300; ++i)
        images.push_back({QString::number(i),
                          random.bounded(10) == 0 ? QString() : timeText(random.bounded(3) == 0)});
    std::vector<std::optional<TimeStamp>> times;
    for (const ImageEntry& image : images)
        times.push_back(ImageTime(image.dateText));
    for (std::int64_t calibration : {0, 95, -3600}) {
        const ImageTimeIndex index(images, calibration);
        for (int k = 0; k < 400; ++k) {
            const std::optional<TimeStamp> record = ImageTime(timeText(random.bounded(2) == 0));
            ASSERT_TRUE(record);
            // About a third of the draws use threshold 0, the no-limit case.
            const std::int64_t threshold = random.bounded(3) == 0 ? 0 : random.bounded(600);
            std::optional<int> expected;
            std::optional<std::int64_t> best;
            for (int i = 0; i < int(images.size()); ++i) {
                const std::optional<TimeStamp>& t = times[size_t(i)];
                if (!t)
                    continue;
                const std::int64_t d = SecondsBetween(*t, *record) - calibration;
                const std::int64_t a = d < 0 ? -d : d;
                // The strict < keeps the first image in table order among equal distances. A
                // closer image is taken only if it also beats the threshold.
                if (!best || a < *best) {
                    best = a;
                    if (*best < threshold || threshold == 0)
                        expected = i;
                }
            }
            EXPECT_EQ(index.findBest(*record, threshold), expected) << k;
        }
    }
}

TEST_F(HotlinkMatchTest, NonDateMatchPairsByOrderAndGpsMatchListsTheRecords) {
    for (int i = 1; i <= 5; ++i)
        addWaypoint(QStringLiteral("w%1").arg(i), "");
    // Record 5 already has a link, which the non-date pairing must keep.
    table.grid().setText(5, table.FindColumn("filename"), "/keep.jpg");
    DataGrid images;
    FillImageTable(images, {{"one.jpg", ""}, {"two.jpg", ""}, {"three.jpg", ""}});
    // Moving row 3 up puts three.jpg before two.jpg, and the pairing follows the grid order.
    MoveImageRow(images, 3, true); // three before two
    match(ImageEntries(images), 0, 0, MatchMode::NonDate);
    EXPECT_EQ(fileName(1), "/photos/one.jpg");
    EXPECT_EQ(fileName(2), "/photos/three.jpg");
    EXPECT_EQ(fileName(3), "/photos/two.jpg");
    // Three images for five records: record 4 gets nothing, and record 5 keeps its old link.
    EXPECT_EQ(fileName(4), "");
    EXPECT_EQ(fileName(5), "/keep.jpg");

    // Two records on one image; the index ignores the letter case of paths.
    table.grid().setText(4, table.FindColumn("filename"), "/PHOTOS/Two.JPG");
    // The match column lists, comma-separated, the idents of every record linked to each image.
    // Record 4's upper-case path still counts for two.jpg, giving "w3,w4".
    RefreshMatchField(images, BuildLinkIndex(table), "/photos");
    EXPECT_EQ(images.text(1, GpsMatchColumn), "w1");
    EXPECT_EQ(images.text(2, GpsMatchColumn), "w2");
    EXPECT_EQ(images.text(3, GpsMatchColumn), "w3,w4");

    // An empty folder has one blank image row, which links nothing.
    DataGrid empty;
    FillImageTable(empty, {});
    // Row 0 is the header and row 1 the single blank image row.
    EXPECT_EQ(empty.rows(), 2);
    EXPECT_EQ(match(ImageEntries(empty), 0, 0, MatchMode::NonDate).linked, 0);
}

TEST(ImageTableTest, RowsMoveDeleteAndSortAsTheButtonsSay) {
    DataGrid g;
    FillImageTable(g, {{"b.jpg", "2"}, {"A.jpg", "1"}, {"c.jpg", "3"}});
    EXPECT_EQ(g.text(0, FileNameColumn), "FileName");
    // The return value is the row that is current afterwards; moves past either end leave the row
    // where it is.
    EXPECT_EQ(MoveImageRow(g, 1, true), 1); // the first row cannot go up
    EXPECT_EQ(MoveImageRow(g, 3, false), 3);
    // Moving b.jpg down from row 1 swaps it with A.jpg, so the order becomes A, b, c.
    EXPECT_EQ(MoveImageRow(g, 1, false), 2);
    EXPECT_EQ(g.text(2, FileNameColumn), "b.jpg");
    EXPECT_EQ(g.row(), 2);

    SortImageTable(g, FileNameColumn, true); // with case: "c" > "b" > "A"
    EXPECT_EQ(g.text(1, FileNameColumn), "c.jpg");
    EXPECT_EQ(g.text(3, FileNameColumn), "A.jpg");
    // Sorting the date column ascending puts A.jpg, dated 1, first.
    SortImageTable(g, InternalDateColumn, false);
    EXPECT_EQ(g.text(1, FileNameColumn), "A.jpg");

    // Deleting everything keeps the last row.
    DeleteImageRows(g, 3, 1);
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.text(1, FileNameColumn), "c.jpg");
}

TEST(ImageTableTest, RenameKeepsTheExtensionAndPreviewFitsTheBox) {
    // The last extension of the new name is replaced by the old file's extension, so "camp.2"
    // becomes "camp.JPG".
    EXPECT_EQ(RenamedFileName("IMG_0001.JPG", "camp.2"), "camp.JPG");
    EXPECT_EQ(RenamedFileName("IMG_0001.jpeg", "camp"), "camp.jpeg");
    // A name equal to the old one apart from letter case, an empty name and a name with nothing
    // before its dot all give an empty result.
    EXPECT_EQ(RenamedFileName("IMG_0001.JPG", "img_0001.jpg"), "");
    EXPECT_EQ(RenamedFileName("IMG_0001.JPG", ""), "");
    EXPECT_EQ(RenamedFileName("IMG_0001.JPG", ".hidden"), "");

    // 5449680 is the largest size still previewed.
    EXPECT_FALSE(TooBigToPreview(5449680));
    EXPECT_TRUE(TooBigToPreview(5449681));

    struct Case {
        QSize picture, box, shown;
    };
    // The scale is the larger of width/box and height/box, rounded to an integer, and both sides
    // are divided by it. For 1000×300 in 200×150, the scale is max(5, 2) = 5, giving 200×60.
    for (const Case& c : {Case{{800, 600}, {200, 150}, {200, 150}}, // w = h = 4
                          Case{{1000, 300}, {200, 150}, {200, 60}}, // w = 5 wins
                          Case{{250, 150}, {200, 150}, {250, 150}}, // 1.25 rounds to 1
                          Case{{500, 150}, {200, 150}, {250, 75}},  // 2.5 rounds to 2
                          Case{{40, 30}, {200, 150}, {40, 30}}})    // rounds to 0: unscaled
        EXPECT_EQ(PreviewSize(c.picture, c.box), c.shown) << c.picture.width();
}

} // namespace
