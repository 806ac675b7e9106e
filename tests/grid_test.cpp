// The cell grid: allocation, the random fill's mapping, the edge wrap.
#include "support.h"

#include "automaton/grid.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Checks the cell grid against expected values worked out by hand or from a saved copy of the
// cells. The fixture gives each of its tests a freshly allocated grid, and the tests steer the
// fill by swapping the random source for a script that reads a global. The allocation and
// generator tests stand outside the fixture, since one needs creation to fail and the other needs
// no grid.
struct gridfixture : platformtest {
    grid pixel{};
    void SetUp() override {
        platformtest::SetUp();
        ASSERT_EQ(creategrid(pixel), 0);
    }
    // Runs even when the assertion in SetUp fails, so freegrid must also cope with a grid whose
    // creation failed.
    void TearDown() override {
        freegrid(pixel);
        platformtest::TearDown();
    }
};

int scriptvalue = 0;
int constantscript() {
    return scriptvalue;
}
int counting = 0;
// The remainder keeps results within 0 to 32767, while the counter itself runs on to give the
// total of draws.
int countingscript() {
    return counting++ % 32768;
}

TEST_F(gridfixture, FillMapsRandomNumbersToCells) {
    struct row {
        int r;
        int cell;
    };
    // Live only with bit 6 set, and then r * 256 / 32768.
    const row rows[] = {{0, 0},     {63, 0},     {64, 0},    {127, 0},          {191, 0},
                        {192, 1},   {128, 0},    {16384, 0}, {16384 + 64, 128}, {32767, 255},
                        {32640, 0}, {32704, 255}};
    // One constant feeds every cell, so two opposite corners stand for the whole fill. For 192,
    // bit 6 is set and 192 * 256 / 32768 truncates to 1.
    for (const row& r : rows) {
        scriptvalue = r.r;
        cs::setrandomscript(constantscript);
        randomgrid(pixel);
        EXPECT_EQ(pixel[0][0], r.cell) << r.r;
        EXPECT_EQ(pixel[639][479], r.cell) << r.r;
    }
}

TEST_F(gridfixture, FillDrawsColumnByColumn) {
    counting = 0;
    cs::setrandomscript(countingscript);
    randomgrid(pixel);
    EXPECT_EQ(counting, 307200);
    // Draw number n lands in column n / 480, row n % 480.
    for (int x : {0, 1, 639})
        for (int y : {0, 1, 479}) {
            // Column 1, row 0 takes draw 480, which has bit 6 set, so its cell is 480 * 256 /
            // 32768 = 3.
            const int r = (x * 480 + y) % 32768;
            EXPECT_EQ(pixel[x][y], (r & 64) ? r * 256 / 32768 : 0) << x << "," << y;
        }
}

TEST_F(gridfixture, WrapCopiesOppositeInteriorLinesAndCorners) {
    // Opposite lines get different values, so a missed copy shows: pixel[1][0] starts as 8 and
    // must become 198, the value at row 478.
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 480; ++y) pixel[x][y] = static_cast<cell>((x * 7 + y * 13) % 251 + 1);
    std::vector<cell> keep(640 * 480);
    for (int x = 0; x < 640; ++x) std::memcpy(&keep[x * 480], pixel[x], 480);
    wrapedges(pixel);
    auto old = [&](int x, int y) { return keep[x * 480 + y]; };
    for (int x = 0; x < 640; ++x) {
        if (x == 0 || x == 639) continue;
        EXPECT_EQ(pixel[x][0], old(x, 478));
        EXPECT_EQ(pixel[x][479], old(x, 1));
    }
    for (int y = 1; y < 479; ++y) {
        EXPECT_EQ(pixel[0][y], old(638, y));
        EXPECT_EQ(pixel[639][y], old(1, y));
    }
    const int corners[][4] = {
        {0, 0, 638, 478}, {639, 0, 1, 478}, {0, 479, 638, 1}, {639, 479, 1, 1}};
    for (auto& c : corners) EXPECT_EQ(pixel[c[0]][c[1]], old(c[2], c[3])) << c[0] << "," << c[1];
    for (int x = 1; x < 639; ++x)
        for (int y = 1; y < 479; ++y) ASSERT_EQ(pixel[x][y], old(x, y)) << "interior unchanged";

    std::vector<cell> once(640 * 480);
    for (int x = 0; x < 640; ++x) std::memcpy(&once[x * 480], pixel[x], 480);
    // A second wrap must change nothing, because edges are copied from interior lines, which the
    // first wrap left alone.
    wrapedges(pixel);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(std::memcmp(&once[x * 480], pixel[x], 480), 0);
}

int allocations = 0;
void* failingat100(std::size_t n) {
    return ++allocations == 100 ? nullptr : std::malloc(n);
}

TEST(gridalloc, FailedColumnFreesWhatWasTaken) {
    grid pixel{};
    allocations = 0;
    setcolumnallocator(failingat100);
    EXPECT_EQ(creategrid(pixel), -1);
    setcolumnallocator(nullptr);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(pixel[x], nullptr); // and LeakSanitizer sees no leak
}

TEST(random, IsTheIsoExampleGenerator) {
    cs::setrandomscript(nullptr);
    cs::srand(1);
    EXPECT_EQ(cs::rand(), 16838);
    EXPECT_EQ(cs::rand(), 5758);
    EXPECT_EQ(cs::rand(), 10113);
    cs::srand(1);
    EXPECT_EQ(cs::rand(), 16838) << "srand restarts the sequence";
    cs::srand(65535);
    // The upper bound matters to the fill: 32767 * 256 / 32768 is 255, the largest value a byte
    // holds.
    for (int i = 0; i < 100000; ++i) {
        const int r = cs::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

} // namespace
