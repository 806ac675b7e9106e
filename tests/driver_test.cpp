// The program's control flow on the memory display: start-up order, the key
// test before every generation, shutdown and exit statuses.
#include "support.h"

#include "automaton/grid.h"
#include "driver.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// Random numbers the start-up takes: the first smooth palette, then the fill.
constexpr int STARTUPDRAWS = 3 + 307200;

long polls = 0;
long keyatpoll = 0; // bioskey(1) call (counted from 0) at which a key appears
void keyscript() {
    if (polls++ == keyatpoll) pushkey(' ');
}

long draws = 0;
int countingrandom() {
    ++draws;
    return 12345;
}

struct drivertest : platformtest {
    void SetUp() override {
        platformtest::SetUp();
        polls = 0;
        draws = 0;
        setbioskeyhook(keyscript);
        cs::setrandomscript(countingrandom);
    }
};

TEST_F(drivertest, KeyAlreadyWaitingRunsNoGeneration) {
    keyatpoll = 0;
    EXPECT_EQ(runprogram(), 0);
    EXPECT_EQ(polls, 1) << "one key test, no generation";
    EXPECT_EQ(keyswaiting(), 0) << "the key was consumed";
    EXPECT_FALSE(graphactive()) << "graphics mode left";
}

TEST_F(drivertest, RunsGenerationsUntilAKey) {
    keyatpoll = 5;
    EXPECT_EQ(runprogram(), 0);
    EXPECT_EQ(polls, 6) << "a key test before each of 5 generations and the one that ends";
    EXPECT_EQ(keyswaiting(), 0);
    EXPECT_FALSE(graphactive());
}

TEST_F(drivertest, SeedsFromTheLow16BitsOfTheClock) {
    // With no generation run, the start-up takes exactly the fill's draws
    // from a source seeded with the clock's low 16 bits.
    cs::setrandomscript(nullptr);
    keyatpoll = 0;
    fixclock(0x12340000 + 77);
    runprogram();
    const int after = cs::rand();
    cs::srand(77);
    for (int i = 0; i < STARTUPDRAWS; ++i) cs::rand();
    EXPECT_EQ(after, cs::rand());
}

TEST_F(drivertest, StartupFailureEndsAtOnceWithMinusOne) {
    graphsimulatelowmemory(true);
    pushkey('x');
    std::string out = capturestdout([] { EXPECT_EQ(runprogram(), -1); });
    EXPECT_EQ(out, "initgraph error: Not enough memory to load driver,\n");
    EXPECT_EQ(draws, 0) << "nothing seeded or filled";
    EXPECT_EQ(polls, 0) << "no generation loop";
}

int allocations = 0;
void* failingcolumn(std::size_t n) {
    return ++allocations == 300 ? nullptr : std::malloc(n);
}

TEST_F(drivertest, GridThatCannotBeAllocatedLeavesGraphicsAndFails) {
    allocations = 0;
    setcolumnallocator(failingcolumn);
    ::testing::internal::CaptureStderr();
    const int result = runprogram();
    const std::string err = ::testing::internal::GetCapturedStderr();
    setcolumnallocator(nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(graphactive());
    EXPECT_EQ(err, "chromasweep: not enough memory for the cell grid\n");
    EXPECT_EQ(polls, 0);
}

} // namespace

namespace {

// Calm showing on a simulated clock: generations take from 0 to 900 ms each
// (a slow stretch in the middle); the pictures shown are generations 0, 5,
// 10, ... in turn, each at least CALMPERIOD after the one before, so never
// more than two in any simulated second.
using simclock = std::chrono::steady_clock;
simclock::time_point simnow{};
std::vector<std::pair<long, simclock::time_point>> shown;
long generation = 0;
simclock::time_point readsim() {
    return simnow;
}
void pausesim() {
    simnow += std::chrono::milliseconds(10);
}
void showsim() {
    shown.emplace_back(generation, simnow);
}

TEST(calm, PicturesAreWholeGenerationsAtMostTwiceASecond) {
    calmshowing c = {readsim, pausesim, showsim};
    shown.clear();
    clearkeys(); // (no key comes: the waits run out)
    for (generation = 0; generation <= 400; ++generation) {
        calmstep(generation, c);
        const int ms = generation > 100 && generation < 130 ? 900 : int(generation * 37 % 120);
        simnow += std::chrono::milliseconds(ms); // the next generation's work
    }
    ASSERT_GE(shown.size(), 50u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, static_cast<long>(i) * CALMEVERY) << "picture " << i;
        if (i > 0) {
            EXPECT_GE(shown[i].second - shown[i - 1].second, CALMPERIOD) << "picture " << i;
        }
    }
    // any second of the run holds at most two pictures
    for (std::size_t i = 2; i < shown.size(); ++i)
        EXPECT_GE(shown[i].second - shown[i - 2].second, std::chrono::seconds(1)) << i;
}

// --seed S reaches the run as a clock reading with those low 16 bits: the
// grid after N generations is the one the engine gives for seed S.
TEST_F(platformtest, ASeedIsTheClockReadingsLow16Bits) {
    for (const long seed : {0L, 77L, 65535L}) {
        resetplatform();
        fixclock(static_cast<std::time_t>(seed) + 3 * 65536); // the high bits do not count
        static std::vector<unsigned char> left;
        left.clear();
        runprogram(12, {nullptr, [](long, cell** pixel) {
                            for (int x = 0; x < GRIDWIDTH; ++x)
                                left.insert(left.end(), pixel[x], pixel[x] + GRIDHEIGHT);
                        }});
        resetplatform();
        grid pixel;
        ASSERT_EQ(startrun(pixel, seed), 0);
        int step = 0;
        for (int g = 0; g < 12; ++g) rungeneration(pixel, &step);
        std::vector<unsigned char> direct;
        for (int x = 0; x < GRIDWIDTH; ++x)
            direct.insert(direct.end(), pixel[x], pixel[x] + GRIDHEIGHT);
        stoprun(pixel);
        EXPECT_EQ(left, direct) << "seed " << seed;
    }
}

} // namespace
