// The page's options (see commandline.h).
#include "web/commandline.h"

#include "cli/seed.h"

#include <iterator>

const optionrow weboptiontable[] = {
    {"seed", "S", WEBSEED, "the run of seed S, 0 to 65535"},
    {"generations", "N", WEBGENERATIONS, "stop after N generations (the tests)", 0, 2147483647L},
    {"calm", nullptr, WEBCALM, "a calm run"},
    {"explore", nullptr, WEBEXPLORE, "keys and buttons steer the run"},
};
// Counted here because the header declares the table without a bound, so std::size works only
// where the rows can be seen.
const std::size_t weboptioncount = std::size(weboptiontable);

weboptions webopt;

bool webtake(int id, const char* value, long number, std::string& why) {
    // Only the seed can be refused here, with why filled by seedvalue; the other options set their
    // field and reach the true below.
    if (id == WEBSEED) return seedvalue(value, SEEDEXACT, webopt.seed, why);
    if (id == WEBGENERATIONS) webopt.generations = number;
    if (id == WEBCALM) webopt.calm = true;
    if (id == WEBEXPLORE) webopt.explore = true;
    return true;
}

long webseed() {
    return webopt.seed;
}
