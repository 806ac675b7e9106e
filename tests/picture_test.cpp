// Which monitor the window opens on, and where the picture goes on a screen.
#include "display/picture.h"

#include "support.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(picture, MonitorUnderThePointer) {
    // Two monitors side by side, a third above the first; a gap to the right.
    const screenrect monitors[] = {
        {0, 0, 1920, 1080}, {1920, 0, 2560, 1440}, {0, -1080, 1920, 1080}};
    const struct {
        int x, y, n, expected;
    } rows[] = {
        {100, 100, 3, 0}, {1919, 1079, 3, 0}, {1920, 0, 3, 1},    {4479, 1439, 3, 1},
        {10, -1, 3, 2},   {4480, 10, 3, 0},   {2000, 1200, 3, 1}, {100, 1200, 3, 0},
        {2000, 10, 1, 0}, {100, 100, 0, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(monitorunder(r.x, r.y, monitors, r.n), r.expected) << r.x << "," << r.y;
}

TEST(picture, PictureFitsWithItsShapeAndAnIntegerFirstStep) {
    const struct {
        int outw, outh;
        screenrect dest;
        int factor;
        bool exact;
    } rows[] = {
        {1280, 1024, {0, 32, 1280, 960}, 2, true},    // taller: bars above and below
        {1920, 1080, {240, 0, 1440, 1080}, 2, false}, // 2.25: two, then smooth
        {3840, 2160, {480, 0, 2880, 2160}, 4, false}, // 4.5
        {640, 480, {0, 0, 640, 480}, 1, true},        // the mode itself
        {2560, 1920, {0, 0, 2560, 1920}, 4, true},    // exactly four times
        {320, 240, {0, 0, 320, 240}, 1, false},       // smaller than the picture
        {1366, 768, {171, 0, 1024, 768}, 1, false},   // 1.6
    };
    for (const auto& r : rows) {
        const picturefit fit = fitpicture(640, 480, r.outw, r.outh);
        EXPECT_EQ(fit.dest.x, r.dest.x) << r.outw << "x" << r.outh;
        EXPECT_EQ(fit.dest.y, r.dest.y) << r.outw << "x" << r.outh;
        EXPECT_EQ(fit.dest.w, r.dest.w) << r.outw << "x" << r.outh;
        EXPECT_EQ(fit.dest.h, r.dest.h) << r.outw << "x" << r.outh;
        EXPECT_EQ(fit.factor, r.factor) << r.outw << "x" << r.outh;
        EXPECT_EQ(fit.exact, r.exact) << r.outw << "x" << r.outh;
    }
}

} // namespace

namespace {

// The bars are exactly what the picture leaves: together with it they tile
// the output, none overlaps it or another, none reaches outside.
TEST(picture, BarsTileWhatThePictureLeaves) {
    const struct {
        int outw, outh;
    } rows[] = {{1920, 1080}, {1280, 1024}, {640, 480}, {1366, 768}, {3840, 2160}, {500, 2000}};
    for (const auto& r : rows) {
        const picturefit fit = fitpicture(640, 480, r.outw, r.outh);
        screenrect bars[4];
        barsaround(fit.dest, r.outw, r.outh, bars);
        std::vector<int> covered(static_cast<std::size_t>(r.outw) * r.outh, 0);
        auto paint = [&](const screenrect& q) {
            ASSERT_TRUE(q.w >= 0 && q.h >= 0 && q.x >= 0 && q.y >= 0 && q.x + q.w <= r.outw &&
                        q.y + q.h <= r.outh)
                << r.outw << "x" << r.outh;
            for (int y = q.y; y < q.y + q.h; ++y)
                for (int x = q.x; x < q.x + q.w; ++x)
                    ++covered[static_cast<std::size_t>(y) * r.outw + x];
        };
        paint(fit.dest);
        for (const screenrect& b : bars) paint(b);
        EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), static_cast<long>(covered.size()))
            << r.outw << "x" << r.outh << ": every pixel once";
    }
}

// A palette entry as every display shows it, in each channel order.
TEST(picture, ColourWordsInEachOrder) {
    EXPECT_EQ(intensity8(63), 255);
    EXPECT_EQ(intensity8(1), 4);
    EXPECT_EQ(intensity8(32), 130);
    EXPECT_EQ(intensity8(0), 0);
    resetplatform();
    entergraphics();
    setrgbpalette(7, 63, 32, 1);
    setrgbpalette(8, 0, 0, 0);
    const struct {
        colourorder order;
        std::uint32_t seven, eight;
    } rows[] = {{ARGB8888, 0xffff8204u, 0xff000000u}, {ABGR8888, 0xff0482ffu, 0xff000000u}};
    for (const auto& r : rows) {
        std::uint32_t words[256];
        colourwords(words, r.order);
        EXPECT_EQ(words[7], r.seven) << r.order;
        EXPECT_EQ(words[8], r.eight) << r.order;
        // the same of a copy of palette memory
        std::uint8_t copy[768];
        copypalette(copy);
        std::uint32_t fromcopy[256];
        colourwords(copy, fromcopy, r.order);
        EXPECT_TRUE(std::equal(words, words + 256, fromcopy)) << r.order;
    }
    closegraph();
    resetplatform();
}

} // namespace
