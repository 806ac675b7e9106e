// The sweeps: the fast implementations against the literal reference, the
// rule's cases, what is drawn, and that the automaton stays alive.
#include "support.h"

#include "automaton/sweeps.h"
#include "reference.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using snapshot = std::vector<cell>;

// Fixture with graphics on and one empty grid. The tests put a start in with load(), sweep pixel
// in place, then compare cells() and screen() with what they expect. A snapshot holds the grid
// column by column, so cell (x, y) is at x * 480 + y, and the copies rely on a cell being one
// byte.
struct sweepstest : platformtest {
    grid pixel{};
    void SetUp() override {
        platformtest::SetUp();
        entergraphics();
        ASSERT_EQ(creategrid(pixel), 0);
        clear();
    }
    void TearDown() override {
        freegrid(pixel);
        // The chosen implementation outlives a test and resetplatform() does not touch it, so it
        // is put back here; otherwise the next test would run with the last one tried.
        usesweepimpl(SWEEPPORTABLE);
        platformtest::TearDown();
    }
    void clear() {
        for (int x = 0; x < 640; ++x) std::memset(pixel[x], 0, 480);
    }
    snapshot cells() const {
        snapshot s(640 * 480);
        for (int x = 0; x < 640; ++x) std::memcpy(&s[x * 480], pixel[x], 480);
        return s;
    }
    void load(const snapshot& s) {
        for (int x = 0; x < 640; ++x) std::memcpy(pixel[x], &s[x * 480], 480);
    }
    // Compared only with other results of copyscreen(), so its byte order, unlike that of cells(),
    // does not matter to the tests.
    static snapshot screen() {
        snapshot s(640 * 480);
        copyscreen(s.data());
        return s;
    }
    double livefraction() const {
        int n = 0;
        for (int x = 1; x < 639; ++x)
            for (int y = 1; y < 479; ++y) n += pixel[x][y] != 0;
        // 304964 is 638 * 478, the cells of columns 1 to 638 and rows 1 to 478 that the loops
        // count; the outermost columns and rows are left out.
        return n / 304964.0;
    }
};

// Indices come out in rising order, so back() is the highest-numbered implementation available on
// this machine.
std::vector<int> implementations() {
    std::vector<int> v;
    for (int i = 0; i < SWEEPIMPLS; ++i)
        if (sweepimplavailable(i)) v.push_back(i);
    return v;
}

// Starts for the comparison: seeded random grids of several densities, and
// small fixtures at the edges and corners where the wrap reaches across.
snapshot randomstart(unsigned seed, int livepercent) {
    snapshot s(640 * 480);
    cs::srand(seed);
    for (cell& c : s) {
        // One draw decides whether the cell lives: with 60 percent, a remainder of 59 is live and
        // 60 is empty. A live cell takes a second draw for its value, 1 to 255, so it can't turn
        // out as 0 and thin the density. The same seed and percentage give the same grid.
        const int r = cs::rand();
        c = (r % 100 < livepercent) ? static_cast<cell>(1 + cs::rand() % 255) : 0;
    }
    return s;
}

// Builds its start in a grid of its own, so the fixture's pixel is untouched. The check is EXPECT
// because ASSERT can't be used in a function that returns a value.
snapshot defaultstart(unsigned seed) {
    grid g;
    EXPECT_EQ(creategrid(g), 0);
    cs::srand(seed);
    randomgrid(g);
    snapshot s(640 * 480);
    for (int x = 0; x < 640; ++x) std::memcpy(&s[x * 480], g[x], 480);
    freegrid(g);
    return s;
}

snapshot edgefixture() {
    snapshot s(640 * 480, 0);
    auto set = [&](int x, int y, int v) { s[x * 480 + y] = static_cast<cell>(v); };
    const int spots[][2] = {{1, 1},     {638, 1}, {1, 478},   {638, 478}, {639, 479}, {2, 2},
                            {637, 477}, {320, 1}, {320, 478}, {1, 240},   {638, 240}, {639, 100},
                            {100, 479}, {3, 3},   {636, 476}, {2, 477},   {637, 2}};
    int v = 7;
    for (auto& p : spots) {
        // a small cluster around each spot, wrapping where it must
        for (int d = 0; d < 3; ++d) {
            // Spot (639, 479) gives (639, 479), then (1, 0), then (3, 1), so its cluster lands on
            // opposite edges.
            const int x = (p[0] + d * 2) % 640, y = (p[1] + d) % 480;
            set(x, y, v);
            // Values run 7, 11, 159 and so on: 7 * 37 = 259, which leaves 8 modulo 251, plus 3.
            // The result stays within 3 to 253, so each cell set is live and fits a byte.
            v = v * 37 % 251 + 3;
        }
    }
    return s;
}

struct start {
    const char* name;
    snapshot cells;
    int generations;
};

// The reference runs once per start and its grid and screen are kept after each generation. Each
// implementation then repeats the run from the same cells and is checked at each step, so a
// mismatch names the first generation that differs.
TEST_F(sweepstest, EveryImplementationMatchesTheReference) {
    const std::vector<start> starts = {
        {"dense", randomstart(11, 60), 3},       {"sparse", randomstart(12, 4), 3},
        {"default start", defaultstart(13), 12}, {"settling", randomstart(14, 16), 6},
        {"edges and corners", edgefixture(), 6}, {"all live 255", snapshot(640 * 480, 255), 2},
    };
    for (const start& st : starts) {
        // The reference, generation by generation.
        std::vector<snapshot> refcells, refscreen;
        load(st.cells);
        // Both runs begin from the same filled screen, so a pixel that one side draws and the
        // other skips shows up as a difference.
        fillscreen(0xee);
        for (int g = 0; g < st.generations; ++g) {
            wrapedges(pixel);
            referencesweeps(pixel);
            refcells.push_back(cells());
            refscreen.push_back(screen());
        }
        for (int impl : implementations()) {
            usesweepimpl(impl);
            load(st.cells);
            fillscreen(0xee);
            for (int g = 0; g < st.generations; ++g) {
                wrapedges(pixel);
                runsweeps(pixel);
                // Comparing with == inside ASSERT_TRUE keeps a failure to one line instead of a
                // dump of 307200 cells.
                ASSERT_TRUE(cells() == refcells[g]) << st.name << ", " << sweepimplname(impl)
                                                    << ", grid after generation " << g + 1;
                ASSERT_TRUE(screen() == refscreen[g]) << st.name << ", " << sweepimplname(impl)
                                                      << ", screen after generation " << g + 1;
            }
        }
    }
}

TEST_F(sweepstest, EachSweepMatchesTheReferenceOnItsOwn) {
    // A grid mid-run, swept by one sweep at a time, so a fault in one
    // direction cannot hide behind the others.
    const snapshot s = randomstart(21, 20);
    for (int sweep = 1; sweep <= 4; ++sweep) {
        load(s);
        referencesweep(pixel, sweep);
        const snapshot expected = cells();
        for (int impl : implementations()) {
            usesweepimpl(impl);
            // The sweep changes the grid in place, so the start is loaded again for each
            // implementation.
            load(s);
            runsweep(pixel, sweep);
            EXPECT_TRUE(cells() == expected) << "sweep " << sweep << ", " << sweepimplname(impl);
        }
    }
}

// One visit of the cell step on a fixture: the listed live cells around
// (100, 100), then the result at (100, 100).
struct rulecase {
    const char* what;
    // Value at (100, 100) before the step; 0 means an empty cell.
    int centre;
    std::vector<std::array<int, 3>> neighbours; // dx, dy, value
    int result;
};

// The cases pin down the rule: an empty cell with exactly three live cells in the 5 by 5 square
// around it takes their mean, rounded down, and otherwise the result is 0. So 10, 20 and 31 give
// 61 / 3 = 20, and 1, 1 and 2 give 4 / 3 = 1. The case 200, 150, 130 gives 480 / 3 = 160, which
// fails if cells are read as signed.
TEST_F(sweepstest, CellStepCases) {
    const rulecase cases[] = {
        {"mean of 10, 20, 31", 0, {{1, 0, 10}, {0, 1, 20}, {-1, -1, 31}}, 20},
        {"values from 128 are live and unsigned",
         0,
         {{2, 2, 200}, {-2, 0, 150}, {0, -1, 130}},
         160},
        {"three of 255", 0, {{1, 1, 255}, {-1, 1, 255}, {1, -1, 255}}, 255},
        {"1, 1, 2", 0, {{-2, -2, 1}, {2, -2, 1}, {-2, 2, 2}}, 1},
        {"two live give no birth", 0, {{1, 0, 10}, {0, 1, 20}}, 0},
        {"four live give no birth", 0, {{1, 0, 10}, {0, 1, 20}, {-1, 0, 5}, {0, -2, 9}}, 0},
        {"a live cell dies with three", 77, {{1, 0, 10}, {0, 1, 20}, {-1, -1, 31}}, 0},
        {"a live cell dies alone", 77, {}, 0},
        {"distance 2 counts like 1", 0, {{2, -2, 30}, {-2, 2, 60}, {2, 2, 90}}, 60},
        {"its own value never counts", 5, {{1, 0, 10}, {0, 1, 20}}, 0},
        {"neighbours just outside the square do not count",
         0,
         {{1, 0, 10}, {0, 1, 20}, {-1, -1, 31}, {3, 0, 99}, {0, -3, 99}},
         20},
    };
    for (const rulecase& c : cases) {
        clear();
        pixel[100][100] = static_cast<cell>(c.centre);
        for (auto& n : c.neighbours) pixel[100 + n[0]][100 + n[1]] = static_cast<cell>(n[2]);
        // No case expects 0xee, so a step that updates the grid without drawing is caught by the
        // screen check.
        putpixel(100, 100, 0xee);
        updatecell(pixel, 100, 100);
        EXPECT_EQ(pixel[100][100], c.result) << c.what;
        EXPECT_EQ(screenat(100, 100), c.result) << c.what << ": drawn after the update";
    }
}

// No wrapedges() is called, so the step itself must map the coordinates. Columns repeat every 638
// and rows every 478: -1 + 638 = 637 and 481 - 478 = 3. The means are (30 + 60 + 90) / 3 = 60 and
// (10 + 20 + 30) / 3 = 20.
TEST_F(sweepstest, CellStepReadsAcrossTheWrap) {
    // (1, 1) sees column -1 as 637 and row -1 as 477; (639, 479) sees columns
    // 640, 641 as 2, 3 and rows 480, 481 as 2, 3.
    pixel[637][477] = 30; // (-1, -1) from (1, 1)
    pixel[0][3] = 60;     // (0, 3)
    pixel[3][1] = 90;     // (3, 1)
    updatecell(pixel, 1, 1);
    EXPECT_EQ(pixel[1][1], 60);
    // Without this the cells of the first half would still be live, and the second step would
    // count those within its reach.
    clear();
    pixel[2][2] = 10;   // (640, 480)
    pixel[3][479] = 20; // (641, 479)
    pixel[637][3] = 30; // (637, 481)
    updatecell(pixel, 639, 479);
    EXPECT_EQ(pixel[639][479], 20);
}

TEST_F(sweepstest, SweepOrderCases) {
    // In sweep 1 the column is visited downwards from row 479: (100, 61) is
    // born first and counts for (100, 60), visited next.
    for (int impl : implementations()) {
        usesweepimpl(impl);
        clear();
        // Cell (100, 61) reaches rows 59 to 63 and sees all three: 180 / 3 = 60. Cell (100, 60)
        // reaches rows 58 to 62, so it misses the 90 but sees the newborn: (30 + 60 + 60) / 3 =
        // 50. Both need column 100 visited while column 98 is still live, since those cells die
        // when their own turn comes.
        pixel[98][59] = 30;
        pixel[98][61] = 60;
        pixel[98][63] = 90;
        runsweep(pixel, 1);
        EXPECT_EQ(pixel[100][61], 60) << sweepimplname(impl);
        EXPECT_EQ(pixel[100][60], 50) << sweepimplname(impl) << ": the new cell counted";
        runsweep(pixel, 2);
        EXPECT_EQ(pixel[100][61], 0) << sweepimplname(impl) << ": born in sweep 1, dies in sweep 2";
        EXPECT_EQ(pixel[100][60], 0) << sweepimplname(impl);
    }
}

// An empty grid has no births, so a visited cell is drawn as 0 over the 0xee filling and an
// unvisited one keeps 0xee. That shows where a sweep drew but not how often; the putpixel count
// catches a cell drawn twice.
TEST_F(sweepstest, WhatEachSweepDraws) {
    struct row {
        int sweep;
        int lastx, lasty; // visited: columns 1..lastx, rows 1..lasty
    };
    const row rows[] = {{1, 639, 479}, {2, 639, 479}, {3, 638, 478}, {4, 638, 478}};
    for (int impl : implementations()) {
        usesweepimpl(impl);
        for (const row& r : rows) {
            clear();
            fillscreen(0xee);
            // Counting starts after the screen is filled, so it covers the sweep alone.
            countputpixels(true);
            runsweep(pixel, r.sweep);
            const long long calls = putpixelcalls();
            countputpixels(false);
            long long drawn = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const bool visited = x >= 1 && x <= r.lastx && y >= 1 && y <= r.lasty;
                    ASSERT_EQ(screenat(x, y) == 0, visited)
                        << sweepimplname(impl) << " sweep " << r.sweep << " at " << x << "," << y;
                    drawn += visited;
                }
            EXPECT_EQ(calls, drawn) << sweepimplname(impl) << " sweep " << r.sweep
                                    << ": each visited cell drawn exactly once";
        }
        countputpixels(true);
        runsweeps(pixel);
        // Sweeps 1 and 2 visit 639 * 479 = 306081 cells each, sweeps 3 and 4 visit 638 * 478 =
        // 304964 each; together 1222090.
        EXPECT_EQ(putpixelcalls(), 1222090) << sweepimplname(impl);
        countputpixels(false);
    }
}

TEST_F(sweepstest, DefaultStartStaysAliveFor1000Generations) {
    usesweepimpl(implementations().back());
    load(defaultstart(1));
    for (int g = 0; g < 1000; ++g) {
        // The edges are wrapped before each generation, in the same order as in the comparison
        // with the reference.
        wrapedges(pixel);
        runsweeps(pixel);
    }
    const double live = livefraction();
    // The bounds allow roughly 30500 to 76200 live cells of 304964, so both dying out and filling
    // up fail.
    EXPECT_GE(live, 0.10);
    EXPECT_LE(live, 0.25);
}

} // namespace
