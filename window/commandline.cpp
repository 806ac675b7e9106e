// chromasweep's options (see commandline.h).
#include "window/commandline.h"

#include "cli/seed.h"

#include <iterator>

// windowtake goes by a row's id, not its position: WARNING stands before WINDOW here but after it
// in the enum.
const optionrow windowoptiontable[] = {
    {"calm", nullptr, CALM,
     "a calm run: a whole generation shown twice a second,\n"
     "5 generations a picture (under three flashes a second)"},
    {"seed", "S", SEED,
     "the run of seed S, 0 to 65535 (as chromasweep-headless\n"
     "--seed S); default: the clock, as the program reads it"},
    {"explore", nullptr, EXPLORE,
     "keys steer the run instead of ending it: Space pauses,\n"
     "Right steps, N a new seed, R again, S saves a PNG,\n"
     "I the seed and generation, H the keys, Q ends"},
    {"warning", nullptr, WARNING,
     "explore, from a screen with the photosensitivity\n"
     "warning and the keys: nothing flashes before a key"},
    {"window", nullptr, WINDOW, "a resizable window instead of full screen"},
    {"help", nullptr, OPTIONHELP, "this text"},
    {"version", nullptr, OPTIONVERSION, "the version"},
};
const std::size_t windowoptioncount = std::size(windowoptiontable);

windowoptions windowopt;

bool windowtake(int id, const char* value, long, std::string& why) {
    if (id == CALM) windowopt.calm = true;
    if (id == EXPLORE) windowopt.explore = true;
    // Sets both flags because main looks at explore alone when it chooses explorewindow: with only
    // warning set, the plain run would start and the warning screen would not be shown.
    if (id == WARNING) windowopt.explore = windowopt.warning = true;
    if (id == WINDOW) windowopt.window = true;
    // The one option that can be refused here: seedvalue's answer is returned as it is. Ids
    // without a branch, such as OPTIONHELP, change nothing and give true.
    if (id == SEED) return seedvalue(value, SEEDEXACT, windowopt.seed, why);
    return true;
}

long windowseed() {
    return windowopt.seed;
}
