// Turning and enlarging screen pictures, and the simulator's screens.
#include "gps/ScreenPicture.h"
#include "sim/ScreenPainter.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace trekora;

namespace {

// 3 wide, 2 high, every pixel its own colour:
//   a b c
//   d e f
QImage asymmetric() {
    QImage img(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    for (int i = 0; i < 6; ++i)
        img.setPixel(i % 3, i / 3, colours[i]);
    return img;
}

// The picture's pixels as their low bytes, row by row.
std::vector<std::vector<int>> cells(const QImage& img) {
    std::vector<std::vector<int>> rows(size_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            rows[size_t(y)].push_back(int(img.pixel(x, y) & 0xFF));
    return rows;
}

} // namespace

TEST(ScreenPicture, TurnsMovePixelsWhereTheyBelong) {
    using screen::Rotation;
    using Rows = std::vector<std::vector<int>>;
    const struct {
        Rotation rotation;
        Rows expected;
    } cases[] = {
        {Rotation::Right90, {{4, 1}, {5, 2}, {6, 3}}},
        {Rotation::Left90, {{3, 6}, {2, 5}, {1, 4}}},
        {Rotation::Half, {{6, 5, 4}, {3, 2, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cells(screen::rotated(asymmetric(), c.rotation)), c.expected) << int(c.rotation);
    // Four quarter turns give the picture back.
    QImage img = asymmetric();
    for (int i = 0; i < 4; ++i)
        img = screen::rotated(img, Rotation::Right90);
    EXPECT_EQ(img, asymmetric());
}

TEST(ScreenPicture, EnlargingRepeatsPixelsWithoutSmoothing) {
    const QImage big = screen::enlarged(asymmetric(), 3);
    ASSERT_EQ(big.size(), QSize(9, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(big.pixel(x, y), asymmetric().pixel(x / 3, y / 3)) << x << "," << y;
    EXPECT_EQ(screen::enlarged(asymmetric(), 1), asymmetric());
}

TEST(ScreenPicture, SizesIntervalsAndFileKinds) {
    EXPECT_EQ(screen::sizeFactor(0), 1);
    EXPECT_EQ(screen::sizeFactor(1), 2);
    EXPECT_EQ(screen::sizeFactor(-1), 3); // none checked
    EXPECT_EQ(screen::sizeIndexFromSetting("1"), 1);
    EXPECT_EQ(screen::sizeIndexFromSetting("7"), 2);
    EXPECT_EQ(screen::sizeIndexFromSetting("big"), 2);
    EXPECT_EQ(screen::intervalSeconds(0), 0);
    EXPECT_EQ(screen::intervalSeconds(3), 45);
    EXPECT_EQ(screen::intervalSeconds(4), 60);
    EXPECT_STREQ(screen::imageFormatOf("/tmp/a.PNG"), "PNG");
    EXPECT_STREQ(screen::imageFormatOf("/tmp/a.bmp"), "BMP");
}

TEST(SimulatorScreen, EveryDepthIsReachable) {
    using sim::screenFormatFromText;
    const struct {
        std::int16_t product;
        int bits;
    } products[] = {{73, 1}, {411, 2}, {129, 2}, {155, 4}, {291, 8}, {695, 16}};
    for (const auto& p : products)
        EXPECT_EQ(sim::screenFormatOfProduct(p.product).bitsPerPixel, p.bits) << p.product;
    EXPECT_TRUE(sim::screenFormatOfProduct(129).turned);
    EXPECT_EQ(sim::screenFormatOfProduct(9999).bitsPerPixel, 2);

    const auto wide = screenFormatFromText("240x320x16");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 240);
    EXPECT_EQ(wide->height, 320);
    for (const char* bad : {"240x320x3", "240x320", "8x8x1", "2000x100x8", "x", "240x320x16x1"})
        EXPECT_FALSE(screenFormatFromText(QString::fromLatin1(bad))) << bad;
}

TEST(SimulatorScreen, ThePageShowsTheUnitsData) {
    const sim::ScreenCanvas page = sim::drawMapPage(sim::SimData::demo(), 160, 240);
    QSet<int> inks;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            inks.insert(int(page.at(x, y)));
    // Paper, grid, track, route, waypoints, position and both bar inks.
    EXPECT_EQ(inks.size(), int(sim::Ink::Count));
    // A unit with nothing in its memory still draws its page.
    const sim::ScreenCanvas empty = sim::drawMapPage(sim::SimData{}, 64, 100);
    EXPECT_EQ(empty.at(0, 0), sim::Ink::Bar);
    // The depths share one drawing; the greys and the monochrome screen keep
    // the track visible on the paper.
    for (int bits : {1, 2, 4, 8, 16})
        EXPECT_NE(sim::inkColour(sim::Ink::Track, bits), sim::inkColour(sim::Ink::Paper, bits))
            << bits;
}
