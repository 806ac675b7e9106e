// Graphics start-up: the success path and each failure branch with its exact
// console output, result and the one key it reads.
#include "support.h"

#include "platform/images.h"

#include <cstring>

namespace {

// Starting result at -2 means a 0 afterwards can only have come from window_init(). The pushed 'k'
// must still be waiting at the end, which shows that a good start reads no key.
TEST_F(platformtest, NormalStartPrintsNothingAndReadsNoKey) {
    pushkey('k');
    int result = -2;
    const std::string out = capturestdout([&] { result = window_init(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "");
    EXPECT_GE(g_driver, 0);
    EXPECT_EQ(g_mode, 2);
    EXPECT_EQ(keyswaiting(), 1);
    EXPECT_EQ(DetectVGA256(), 2);
}

TEST_F(platformtest, EachFailureBranchReportsAndReadsOneKey) {
    struct row {
        const char* what;
        void (*arrange)();
        const char* output;
    };
    // Each arrange function brings about one failure after resetplatform(), so no row inherits the
    // driver, fonts or memory setting of the row before.
    const row rows[] = {
        {"driver already active",
         [] {
             entergraphics();
             g_driver = 0;
         },
         "Couldn't get graphics driver.\n\r...Graphics error"},
        {"font table full",
         [] {
             // Fills the slots above the built-in fonts, each copy under its own name (F followed
             // by its index), so that window_init() finds no room for its font.
             for (int i = BUILTINFONTS; i < MAXFONTS; ++i) {
                 fontimage f = small_font_far;
                 std::snprintf(f.name, sizeof f.name, "F%d", i);
                 registerfarbgifont(&f);
             }
         },
         "Couldn't get small font.\n\r"},
        {"memory short at initgraph", [] { graphsimulatelowmemory(true); },
         "initgraph error: Not enough memory to load driver,\n"},
    };
    for (const row& r : rows) {
        resetplatform();
        r.arrange();
        const bool wasactive = graphactive();
        // Two keys tell the cases apart: one left means one was read, two left means none, and
        // zero left means both.
        pushkey('1');
        pushkey('2');
        int result = 0;
        const std::string out = capturestdout([&] { result = window_init(); });
        EXPECT_EQ(result, -1) << r.what;
        EXPECT_EQ(out, r.output) << r.what;
        EXPECT_EQ(keyswaiting(), 1) << r.what << ": exactly one key read";
        // A failed start must leave graphics as it found them: still active in the first row,
        // which entered graphics itself, and inactive where it was inactive.
        EXPECT_EQ(graphactive(), wasactive) << r.what;
    }
}

TEST_F(platformtest, InvalidDriverImageTextHasEmptyFileName) {
    // What the console shows when the driver image is refused with -4 before
    // initgraph has ever formed a file name.
    driverimage bad = SVGA256_fdriver;
    // Only the local copy is damaged; SVGA256_fdriver stays usable for the other tests.
    bad.signature[0] = 'z';
    installuserdriver("SVGA256", DetectVGA256);
    const int a = registerfarbgidriver(&bad);
    EXPECT_EQ(a, grInvalidDriver);
    EXPECT_STREQ(grapherrormsg(a), "Invalid device driver file ()");
}

} // namespace
