// The window program's command line, for the fuzz target.
#include "fuzzprogram.h"
#include "window/commandline.h"

#include <cstdlib>

namespace {

// Rebuilds the expected options from defaults and the accepted calls, then names the first field
// of windowopt that differs. A repeated seed overwrites the earlier one, so the last counts; calls
// with other ids are passed over.
std::string held(const std::vector<takencall>& calls) {
    windowoptions want;
    for (const takencall& c : calls) {
        if (c.id == CALM) want.calm = true;
        if (c.id == SEED) want.seed = std::strtol(c.text.c_str(), nullptr, 10);
    }
    if (windowopt.calm != want.calm) return "--calm";
    if (windowopt.seed != want.seed) return "--seed " + std::to_string(windowopt.seed);
    return "";
}

} // namespace

const fuzzprogram windowprogram = {
    "chromasweep", windowoptiontable, windowoptioncount,
    false,         windowtake,        [] { windowopt = windowoptions{}; },
    held};
