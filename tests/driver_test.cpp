// The program's control flow on the memory display: start-up order, the key
// test before every generation, shutdown and exit statuses.
#include "support.h"

#include "automaton/grid.h"
#include "driver.h"

#include <cstdlib>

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
