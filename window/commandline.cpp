// chromasweep's options (see commandline.h).
#include "window/commandline.h"

#include "cli/seed.h"

#include <iterator>

const optionrow windowoptiontable[] = {
    {"calm", nullptr, CALM,
     "a calm run: a whole generation shown twice a second,\n"
     "5 generations a picture (under three flashes a second)"},
    {"seed", "S", SEED,
     "the run of seed S, 0 to 65535 (as chromasweep-headless\n"
     "--seed S); default: the clock, as the program reads it"},
    {"help", nullptr, OPTIONHELP, "this text"},
    {"version", nullptr, OPTIONVERSION, "the version"},
};
const std::size_t windowoptioncount = std::size(windowoptiontable);

windowoptions windowopt;

bool windowtake(int id, const char* value, long, std::string& why) {
    if (id == CALM) windowopt.calm = true;
    if (id == SEED) return seedvalue(value, SEEDEXACT, windowopt.seed, why);
    return true;
}

long windowseed() {
    return windowopt.seed;
}
