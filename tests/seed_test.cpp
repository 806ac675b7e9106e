// The seed rule, as each of the four front ends applies it: the values its
// option takes, and the seed each becomes (the page's options go through
// the same parser as the command lines).
#include "cli/options.h"
#include "cli/seed.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

// Each front end's table, taker and seed (their headers' enums would meet
// here: declared as they are defined).
extern const optionrow windowoptiontable[], headlessoptiontable[], saveroptiontable[],
    weboptiontable[];
extern const std::size_t windowoptioncount, headlessoptioncount, saveroptioncount, weboptioncount;
bool windowtake(int, const char*, long, std::string&);
bool headlesstake(int, const char*, long, std::string&);
bool savertake(int, const char*, long, std::string&);
bool webtake(int, const char*, long, std::string&);
long windowseed();
long headlessseed();
long saverseed();
long webseed();

namespace {

struct frontend {
    const char* name;
    const optionrow* rows;
    std::size_t count;
    bool longonly;
    optiontaker take;
    long (*seed)();
    seedrule rule;
};
const frontend frontends[] = {
    {"window", windowoptiontable, windowoptioncount, false, windowtake, windowseed, SEEDEXACT},
    {"headless", headlessoptiontable, headlessoptioncount, false, headlesstake, headlessseed,
     SEEDEXACT},
    {"saver", saveroptiontable, saveroptioncount, true, savertake, saverseed, SEEDLOW},
    {"web", weboptiontable, weboptioncount, false, webtake, webseed, SEEDEXACT},
};

TEST(seedrule, EachFrontEndTakesItsSeedsAsTheRuleSays) {
    const struct {
        const char* text;
        long exact; // the seed by the exact rule (-1: refused)
        long low;   // by the low-bits rule (-1: refused)
    } rows[] = {
        {"0", 0, 0},
        {"77", 77, 77},
        {"65535", 65535, 65535},
        {"65536", -1, 0},
        {"70000", -1, 4464},
        {"123456789012345678901234567890", -1, 2770}, // (that number mod 65536)
        {"007", 7, 7},
        {"", -1, -1},
        {"-1", -1, -1},
        {"+5", -1, -1},
        {"5.0", -1, -1},
        {"0x10", -1, -1},
        {" 5", -1, -1},
    };
    for (const frontend& f : frontends) {
        for (const auto& r : rows) {
            const long want = f.rule == SEEDEXACT ? r.exact : r.low;
            std::string seeds = std::string(f.longonly ? "-" : "--") + "seed";
            std::string text = r.text;
            char program[] = "test";
            char* argv[] = {program, seeds.data(), text.data(), nullptr};
            const commandline cl = {f.rows, f.count, f.longonly, "", "", nullptr};
            std::string why;
            const int got = readoptions(3, argv, cl, f.take, why);
            if (want < 0) {
                EXPECT_EQ(got, 2) << f.name << " '" << r.text << "'";
                EXPECT_EQ(why.rfind("--seed: '", 0), 0u) << f.name << ": " << why;
            } else {
                EXPECT_EQ(got, 0) << f.name << " '" << r.text << "': " << why;
                EXPECT_EQ(f.seed(), want) << f.name << " '" << r.text << "'";
            }
        }
    }
}

} // namespace
