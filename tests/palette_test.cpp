// The palette generators: random numbers taken, entries written, and the
// smooth palette's intensities to the last unit.
#include "support.h"

#include "driver.h"
#include "palette/palette.h"

#include <cmath>
#include <vector>

namespace {

std::vector<int> script;
std::size_t scriptpos = 0;
int scripted() {
    return script[scriptpos++ % script.size()];
}
void usescript(std::vector<int> values) {
    script = std::move(values);
    scriptpos = 0;
    cs::setrandomscript(scripted);
}

struct palettetest : platformtest {
    void SetUp() override {
        platformtest::SetUp();
        entergraphics();
    }
};

TEST_F(palettetest, RandomPaletteMapsNumbersToIntensitiesBlueGreenRed) {
    struct row {
        int r;
        int intensity; // before the display keeps the low six bits
    };
    const row rows[] = {{0, 0},       {127, 0},     {128, 1},   {16384, 128},
                        {32640, 255}, {32767, 255}, {8191, 63}, {8192, 64}};
    for (const row& r : rows) {
        usescript({r.r});
        randomcolorpalette();
        EXPECT_EQ(scriptpos, 762u);
        EXPECT_EQ(graphpalette()[1].r, r.intensity & 63) << r.r;
    }
    usescript({0, 16384, 32767});
    randomcolorpalette();
    const rgb6 e1 = graphpalette()[1];
    EXPECT_EQ(e1.b, 0);
    EXPECT_EQ(e1.g, 128 & 63);
    EXPECT_EQ(e1.r, 255 & 63);
}

TEST_F(palettetest, SmoothFactors) {
    EXPECT_EQ(smoothfactor(0), 1.0f);
    EXPECT_EQ(double(smoothfactor(1)), 1.000499963760376);
    EXPECT_EQ(smoothfactor(16000), 9.0f);
    EXPECT_EQ(double(smoothfactor(32767)), 17.383499145507812);
    EXPECT_EQ(double(smoothfactor(6678)), 4.339000225067139);
}

TEST_F(palettetest, SmoothIntensities) {
    struct row {
        int r; // the random number the factor comes from
        int index;
        int intensity;
    };
    const row rows[] = {
        {0, 1, 31},     {0, 64, 61},      {0, 100, 50},     {0, 191, 0},     {0, 254, 30},
        {16000, 1, 37}, {16000, 100, 25}, {16000, 254, 24}, {16000, 85, 31}, {16000, 170, 31},
        {32767, 1, 43}, {32767, 100, 2},  {32767, 254, 59}, {6678, 191, 61},
    };
    for (const row& r : rows)
        EXPECT_EQ(smoothintensity(r.index, smoothfactor(r.r)), r.intensity)
            << "factor from " << r.r << ", entry " << r.index;
}

TEST_F(palettetest, SmoothPaletteTakesRedGreenBlueFactors) {
    usescript({0, 16000, 32767});
    smoothcolorpalette();
    EXPECT_EQ(scriptpos, 3u);
    const rgb6* p = graphpalette();
    EXPECT_EQ((std::vector<int>{p[1].r, p[1].g, p[1].b}), (std::vector<int>{31, 37, 43}));
    EXPECT_EQ((std::vector<int>{p[100].r, p[100].g, p[100].b}), (std::vector<int>{50, 25, 2}));
}

TEST_F(palettetest, EveryFactorAndEntryMatchesTheDoubleChainButOne) {
    // Carried in double throughout, the evaluation agrees with the extended
    // one everywhere except factor 6678 at entry 191, where the sine falls
    // short of 1 by less than a double can hold.
    int differences = 0;
    for (int r = 0; r < 32768; ++r) {
        const float factor = smoothfactor(r);
        for (int index = 1; index < 255; ++index) {
            const double angle = index * double(factor) / 255.0 * 2.0 * 3.14159628;
            const int plain = static_cast<int>((std::sin(angle) + 1.0) * 31.0);
            const int ours = smoothintensityextended(index, factor);
            ASSERT_LE(ours, 61);
            ASSERT_GE(ours, 0);
            if (ours != plain) {
                ++differences;
                EXPECT_EQ(r, 6678);
                EXPECT_EQ(index, 191);
                EXPECT_EQ(plain, 62);
            }
        }
    }
    EXPECT_EQ(differences, 1);
}

TEST_F(palettetest, FastEvaluationAgreesWithTheExtendedOneEverywhere) {
    // Every factor and entry: the double evaluation with its fallback gives
    // what the extended evaluation gives; the fallback decides the one case
    // where the double chain alone would be wrong, and only a few others.
    long fallbacks = 0;
    for (int r = 0; r < 32768; ++r) {
        const float factor = smoothfactor(r);
        for (int index = 1; index < 255; ++index) {
            ASSERT_EQ(smoothintensity(index, factor), smoothintensityextended(index, factor))
                << "random number " << r << ", entry " << index;
            fallbacks += smoothneedsextended(index, factor);
        }
    }
    EXPECT_TRUE(smoothneedsextended(191, smoothfactor(6678)));
    EXPECT_EQ(smoothintensity(191, smoothfactor(6678)), 61);
    EXPECT_LT(fallbacks, 1000) << "the fallback stays rare";
}

TEST_F(palettetest, EntriesZeroAnd255AreNeverWritten) {
    setrgbpalette(0, 1, 2, 3);
    setrgbpalette(255, 4, 5, 6);
    for (int k = 1; k < 255; ++k) setrgbpalette(k, 63, 63, 63);
    usescript({0, 0, 0});
    smoothcolorpalette(); // all factors 1.0: no entry keeps 63
    usescript({0});
    const std::vector<rgb6> smooth(graphpalette(), graphpalette() + 256);
    for (int k = 1; k < 255; ++k) EXPECT_NE(smooth[k].r, 63) << k;
    randomcolorpalette(); // all zero
    const rgb6* p = graphpalette();
    for (int k = 1; k < 255; ++k) EXPECT_EQ(p[k].r + p[k].g + p[k].b, 0) << k;
    EXPECT_EQ((std::vector<int>{p[0].r, p[0].g, p[0].b}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ((std::vector<int>{p[255].r, p[255].g, p[255].b}), (std::vector<int>{4, 5, 6}));
}

// The schedule: which generations get the random palette, and how many random
// numbers start-up and each generation take.
long polls = 0;
long generations = 0;
long draws = 0;
std::vector<long> drawsatpoll;
void stopafter() {
    drawsatpoll.push_back(draws);
    if (polls++ == generations) pushkey(' ');
}
int counting() {
    ++draws;
    return 0;
}

TEST_F(platformtest, PaletteScheduleTakesRandomNumbersInOrder) {
    polls = draws = 0;
    generations = 13;
    drawsatpoll.clear();
    setbioskeyhook(stopafter);
    cs::setrandomscript(counting);
    runprogram();
    ASSERT_EQ(drawsatpoll.size(), 14u);
    EXPECT_EQ(drawsatpoll[0], 3 + 307200) << "first smooth palette, then the fill";
    for (int n = 1; n <= 13; ++n) {
        const long taken = drawsatpoll[n] - drawsatpoll[n - 1];
        EXPECT_EQ(taken, n % 6 == 0 ? 762 : 3) << "generation " << n;
    }
}

} // namespace
