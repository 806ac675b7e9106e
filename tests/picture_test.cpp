// Which monitor the window opens on, and where the picture goes on a screen.
#include "display/picture.h"

#include <gtest/gtest.h>

namespace {

TEST(placement, MonitorUnderThePointer) {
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

TEST(placement, PictureFitsWithItsShapeAndAnIntegerFirstStep) {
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
