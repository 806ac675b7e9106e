// The explore mode at the driver's level, on the memory display, with a
// scripted keyboard: a key comes after a given generation has run, or after
// a number of the front end's waits (while paused or on the warning screen).
#include "support.h"

#include "explore.h"
#include "record/snapshot.h"

#include <vector>

namespace {

struct stroke {
    long atgeneration; // after() at this generation (-1: not)
    int atwait;        // or at this wait (counted from 1 since the last stroke)
    int key;
};

std::vector<stroke> script;
std::size_t next = 0;
int waits = 0;
std::vector<long> generations; // each after()'s
explorestate last;             // as the last action left it
snapshot atquit;               // the run when it ended
long seedatquit = -1, generationatquit = -1;

void press() {
    pushkey(script[next++].key);
    waits = 0;
}
void scriptwait() {
    ++waits;
    if (next < script.size() && script[next].atwait == waits) press();
    if (waits == 10000) {
        ADD_FAILURE() << "the run waits for a key the script never gives";
        pushkey(KEYESCAPE);
    }
}
void scriptafter(const run& r, const explorestate&) {
    generations.push_back(r.generation);
    if (next < script.size() && script[next].atgeneration == r.generation) press();
    if (r.generation == 1000) {
        ADD_FAILURE() << "the run never stops";
        pushkey(KEYESCAPE);
    }
}
void scriptacted(const run& r, explorestate& s, int action) {
    last = s;
    if (action != ACTQUIT) return;
    takesnapshot(r.pixel, atquit);
    seedatquit = r.seed;
    generationatquit = r.generation;
}

struct exploretest : platformtest {
    void SetUp() override {
        platformtest::SetUp();
        next = 0;
        waits = 0;
        generations.clear();
        seedatquit = generationatquit = -1;
    }
    int explore(long seed, std::vector<stroke> keys, explorestate start = {}) {
        script = std::move(keys);
        return exploreprogram(seed, start, {scriptwait, scriptafter, scriptacted});
    }
};

// The run of seed after n generations, as the plain driver makes it (the
// headless tool's run).
snapshot plainrun(unsigned seed, long n) {
    run r;
    snapshot s;
    if (startrun(r, seed) != 0) return s;
    for (long i = 0; i < n; ++i) rungeneration(r);
    takesnapshot(r.pixel, s);
    stoprun(r);
    return s;
}

TEST_F(exploretest, PauseHoldsTheRunAndAStepRunsOneGeneration) {
    const struct {
        const char* what;
        std::vector<stroke> keys;
        long ends; // the generation at the end
    } rows[] = {
        {"paused at 3 for 50 waits", {{3, 0, ' '}, {-1, 50, 'q'}}, 3},
        {"two steps while paused",
         {{3, 0, ' '}, {-1, 5, KEYRIGHT}, {-1, 5, KEYRIGHT}, {-1, 5, 'Q'}},
         5},
        {"paused, then on again", {{3, 0, ' '}, {-1, 20, ' '}, {6, 0, KEYESCAPE}}, 6},
        {"a step while running does nothing of its own", {{2, 0, KEYRIGHT}, {4, 0, 'q'}}, 4},
    };
    for (const auto& r : rows) {
        SetUp();
        ASSERT_EQ(explore(7, r.keys), 0) << r.what;
        EXPECT_EQ(generationatquit, r.ends) << r.what;
        // every generation once, in order: none run while paused
        for (std::size_t i = 0; i < generations.size(); ++i)
            EXPECT_EQ(generations[i], static_cast<long>(i)) << r.what;
        EXPECT_FALSE(graphactive()) << r.what;
    }
}

TEST_F(exploretest, NewSeedAndRestartStartTheRunOfThatSeed) {
    // N at generation 4: a seed from the system's source, generation 0.
    ASSERT_EQ(explore(9, {{4, 0, 'n'}, {3, 0, 'q'}}), 0);
    const long fresh = seedatquit;
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(generationatquit, 3);
    snapshot want = plainrun(static_cast<unsigned>(fresh), 3);
    EXPECT_EQ(atquit.grid, want.grid) << "seed " << fresh;
    EXPECT_EQ(atquit.screen, want.screen);
    EXPECT_EQ(atquit.palette, want.palette);

    // R at generation 8 (past a random palette at 6): seed 9 from its start.
    SetUp();
    ASSERT_EQ(explore(9, {{8, 0, 'R'}, {2, 0, 'q'}}), 0);
    EXPECT_EQ(seedatquit, 9);
    want = plainrun(9, 2);
    EXPECT_EQ(atquit.grid, want.grid);
    EXPECT_EQ(atquit.screen, want.screen);
    EXPECT_EQ(atquit.palette, want.palette);
}

TEST_F(exploretest, TheWarningScreenRunsNothingUntilAStartKey) {
    explorestate start;
    start.warning = true;
    // Keys other than start, calm-start and quit do nothing there.
    ASSERT_EQ(explore(3, {{-1, 10, 'n'}, {-1, 10, ' '}, {1, 0, 'i'}, {2, 0, 'q'}}, start), 0);
    EXPECT_EQ(seedatquit, 3) << "N on the warning screen took a new seed";
    EXPECT_EQ(generations.front(), 0) << "the run showed before it was started";
    EXPECT_EQ(generationatquit, 2);
    EXPECT_FALSE(last.warning);
    EXPECT_TRUE(last.info) << "I once the run is going";

    // C starts it calm; Escape there ends it before any generation.
    SetUp();
    ASSERT_EQ(explore(3, {{-1, 5, 'C'}, {1, 0, 'q'}}, start), 0);
    EXPECT_TRUE(last.calm);
    SetUp();
    ASSERT_EQ(explore(3, {{-1, 5, KEYESCAPE}}, start), 0);
    EXPECT_TRUE(generations.empty());
}

TEST_F(exploretest, KeysAndNamesAreOneList) {
    for (int a = ACTPAUSE; a <= ACTSTARTCALM; ++a) {
        const bool warning = a == ACTSTART || a == ACTSTARTCALM;
        EXPECT_EQ(exploreactionofkey(explorekeyof(a), warning), a) << exploreactionname(a);
        EXPECT_EQ(exploreactionnamed(exploreactionname(a)), a) << a;
    }
    const struct {
        int code;
        bool warning;
        int action;
    } rows[] = {
        {' ', false, ACTPAUSE},    {KEYENTER, true, ACTSTART},  {'c', true, ACTSTARTCALM},
        {'n', true, ACTNONE},      {'N', false, ACTNEWSEED},    {'?', false, ACTHELP},
        {'Q', true, ACTQUIT},      {KEYESCAPE, false, ACTQUIT}, {'x', false, ACTNONE},
        {KEYLEFT, false, ACTNONE},
    };
    for (const auto& r : rows)
        EXPECT_EQ(exploreactionofkey(r.code, r.warning), r.action) << r.code << " " << r.warning;
    EXPECT_EQ(exploreactionnamed("nothing"), ACTNONE);
}

} // namespace
