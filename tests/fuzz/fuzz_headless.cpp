// The headless tool's command line, for the fuzz target.
#include "fuzzprogram.h"
#include "headless/commandline.h"

#include <cstdlib>

namespace {

// Checks the accepted calls against headlessopt and headlessnamed and returns the first option
// whose stored value disagrees, or an empty string. A forward pass checks the flags and gathers
// the file options in order; a backward pass then compares the valued options, where only the last
// of a repeated option counts.
std::string held(const std::vector<takencall>& calls) {
    std::vector<std::pair<int, std::string>> files;
    for (const takencall& c : calls) {
        const headlessoptions& o = headlessopt;
        switch (c.id) {
        case SEED:
            if (!o.seeded) return "--seed";
            break;
        case GENERATIONS:
        case EVERY:
        case SCALE:
            break; // checked below, the last one given
        case FPS:
            if (!o.fpsgiven) return "--fps";
            break;
        case QUIET:
            if (!o.quiet) return "--quiet";
            break;
        default:
            files.emplace_back(c.id, c.id == FRAMES ? withoutslash(c.text) : c.text);
        }
    }
    // Each value as the last of its option gave it.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        const takencall& c = *it;
        const headlessoptions& o = headlessopt;
        bool last = true;
        // Going from the end, a call is its option's last when no call nearer the end has the same
        // id: with --every 2 --every 5 only the 5 is compared.
        for (auto later = calls.rbegin(); later != it; ++later)
            if (later->id == c.id) last = false;
        if (!last) continue;
        if (c.id == GENERATIONS && o.generations != c.number) return "--generations";
        if (c.id == EVERY && o.every != c.number) return "--every";
        if (c.id == SCALE && o.scale != c.number) return "--scale";
        if (c.id == SEED && o.seed != std::strtol(c.text.c_str(), nullptr, 10)) return "--seed";
        if (c.id == FPS && o.fps != std::strtod(c.text.c_str(), nullptr)) return "--fps";
    }
    // Order and repeats matter: each file option given must have its own entry.
    if (files != headlessnamed) return "the files named";
    return "";
}

} // namespace

const fuzzprogram headlessprogram = {"chromasweep-headless",
                                     headlessoptiontable,
                                     headlessoptioncount,
                                     false,
                                     headlesstake,
                                     [] {
                                         // Both globals outlive a parse, so values from the
                                         // previous input would otherwise reach held.
                                         headlessopt = headlessoptions{};
                                         headlessnamed.clear();
                                     },
                                     held};
