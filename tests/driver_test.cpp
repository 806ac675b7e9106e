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

// A seed reaches the run as a value; with none, the clock's low 16 bits
// are the seed (the high bits do not count): either way the grid after N
// generations is the one a run started with that seed gives, and the run
// says which seed it has.
TEST_F(platformtest, ASeedIsAValueOrTheClocksLow16Bits) {
    const struct {
        long given;        // runprogram's seed
        std::time_t clock; // the clock's reading then
        unsigned seed;     // the seed the run has
    } rows[] = {
        {0, 99, 0}, {77, 5, 77}, {65535, 0, 65535}, {NOSEED, 3 * 65536 + 77, 77}, {NOSEED, 0, 0}};
    for (const auto& r : rows) {
        resetplatform();
        fixclock(r.clock);
        static std::vector<unsigned char> left;
        static unsigned had;
        left.clear();
        runprogram(r.given, 12, {nullptr, [](const run& done) {
                                     had = done.seed;
                                     for (int x = 0; x < GRIDWIDTH; ++x)
                                         left.insert(left.end(), done.pixel[x],
                                                     done.pixel[x] + GRIDHEIGHT);
                                 }});
        EXPECT_EQ(had, r.seed) << r.given;
        resetplatform();
        run direct;
        ASSERT_EQ(startrun(direct, r.seed), 0);
        for (int g = 0; g < 12; ++g) rungeneration(direct);
        EXPECT_EQ(direct.generation, 12);
        std::vector<unsigned char> cells;
        for (int x = 0; x < GRIDWIDTH; ++x)
            cells.insert(cells.end(), direct.pixel[x], direct.pixel[x] + GRIDHEIGHT);
        stoprun(direct);
        EXPECT_EQ(left, cells) << "seed " << r.given;
    }
}

// A restart with another seed is that seed's run from its start: the
// palette schedule and the generation count begin again.
TEST_F(platformtest, SeedrunStartsTheSeedsRunAnew) {
    resetplatform();
    run a, b;
    ASSERT_EQ(startrun(a, 5), 0);
    for (int g = 0; g < 7; ++g) rungeneration(a);
    seedrun(a, 6);
    EXPECT_EQ(a.generation, 0);
    EXPECT_EQ(a.step, 0);
    EXPECT_EQ(a.seed, 6u);
    for (int g = 0; g < 6; ++g) rungeneration(a);
    std::vector<unsigned char> after;
    for (int x = 0; x < GRIDWIDTH; ++x)
        after.insert(after.end(), a.pixel[x], a.pixel[x] + GRIDHEIGHT);
    stoprun(a);
    resetplatform();
    ASSERT_EQ(startrun(b, 6), 0);
    for (int g = 0; g < 6; ++g) rungeneration(b);
    std::vector<unsigned char> fresh;
    for (int x = 0; x < GRIDWIDTH; ++x)
        fresh.insert(fresh.end(), b.pixel[x], b.pixel[x] + GRIDHEIGHT);
    stoprun(b);
    EXPECT_EQ(after, fresh);
}

} // namespace
