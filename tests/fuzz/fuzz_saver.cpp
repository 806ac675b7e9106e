// The screensaver's command line, for the fuzz target.
#include "fuzzprogram.h"
#include "saver/commandline.h"

#include <cstdlib>

namespace {

// Replays the accepted calls onto a default saveroptions and compares the result with saveropt,
// returning the first option that differs or an empty string. Since calls are applied in order,
// the last one wins, also between ROOT and WINDOW, which set the same target.
std::string held(const std::vector<takencall>& calls) {
    saveroptions want;
    std::string display;
    bool displayed = false;
    for (const takencall& c : calls) {
        switch (c.id) {
        case WINDOWID: {
            const bool hex = c.text.rfind("0x", 0) == 0 || c.text.rfind("0X", 0) == 0;
            // The base is 16 only after a 0x prefix, which is skipped, and otherwise 10, so a
            // leading zero does not mean octal: 010 is 10.
            want.windowid = std::strtoul(c.text.c_str() + (hex ? 2 : 0), nullptr, hex ? 16 : 10);
            want.given = true;
            break;
        }
        case ROOT:
            want.target = SAVERROOT;
            break;
        case WINDOW:
            want.target = SAVEROWN;
            break;
        case DELAY:
            want.delay = c.number;
            break;
        case EVERY:
            want.every = c.number;
            break;
        case RESTART:
            want.restart = c.number;
            break;
        case SEED: {
            long low = 0; // the low 16 bits of the decimal number given
            // Reducing after each digit keeps a number of any length from overflowing: 65613 goes
            // through 6561 to 65613 % 65536 = 77.
            for (char d : c.text) low = (low * 10 + (d - '0')) % 65536;
            want.seed = low;
            want.seeded = true;
            break;
        }
        case FPS:
            want.fps = true;
            break;
        case NOFPS:
            want.fps = false;
            break;
        case DISPLAYNAME:
            display = c.text;
            displayed = true;
            break;
        }
    }
    const saveroptions& o = saveropt;
    if (o.windowid != want.windowid || o.given != want.given) return "--window-id";
    if (o.target != want.target) return "--root or --window";
    if (o.delay != want.delay || o.every != want.every || o.restart != want.restart)
        return "--delay, --every or --restart";
    if (o.seed != want.seed || o.seeded != want.seeded) return "--seed";
    if (o.fps != want.fps) return "--fps";
    const char* now = std::getenv("DISPLAY");
    // The display name is looked up in the environment, not in saveropt. The reset leaves DISPLAY
    // alone, so it is compared only when this parse gave one.
    if (displayed && (now == nullptr || display != now)) return "--display";
    return "";
}

} // namespace

const fuzzprogram saverprogram = {"chromasweep-saver",
                                  saveroptiontable,
                                  saveroptioncount,
                                  true,
                                  savertake,
                                  [] { saveropt = saveroptions{}; },
                                  held};
