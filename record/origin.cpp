// Where a file comes from, in words: what every picture and animation the
// tool writes carries of its run.
#include "record/origin.h"
#include "cli/version.h"

std::string originsoftware() {
    return std::string("chromasweep ") + CHROMASWEEP_VERSION;
}

std::string origintext(const origin& from) {
    const std::string seed = std::to_string(from.seed), last = std::to_string(from.generation);
    std::string text = originsoftware() + ", seed " + seed + ", ";
    std::string again = "chromasweep-headless --seed " + seed + " --generations " + last;
    if (from.every == 0) {
        text += "generation " + last;
    } else {
        text += "generations " + std::to_string(from.every) + " to " + last;
        if (from.every > 1) {
            text += " every " + std::to_string(from.every);
            again += " --every " + std::to_string(from.every);
        }
    }
    return text + " (" + again + ")";
}
