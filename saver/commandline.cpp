// chromasweep-saver's options (see commandline.h).
#include "saver/commandline.h"

#include "cli/quote.h"
#include "cli/seed.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

// The ignored rows share two ids for which savertake has no case, so it accepts them and changes
// nothing. WINDOWID and SEED carry no limits here because savertake has their text parsed instead.
const optionrow saveroptiontable[] = {
    {"window-id", "ID", WINDOWID,
     "draw in the X window ID (decimal or 0x hex); else in\n"
     "the one XSCREENSAVER_WINDOW names"},
    {"root", nullptr, ROOT, "draw in the root window (on Wayland: full screen)"},
    {"window", nullptr, WINDOW,
     "draw in a window of its own (the default on X;\non Wayland the default is full screen)"},
    {"delay", "USEC", DELAY,
     "microseconds from one frame to the next, 0 to 10000000\n(default 500000: 2 frames a second)",
     0, 10000000},
    {"every", "N", EVERY, "generations a frame, 1 to 1000 (default 5)", 1, 1000},
    {"seed", "S", SEED,
     "the first seed: a whole number, of which the low 16 bits\n"
     "are used, as of a clock reading (default: the clock)"},
    {"restart", "N", RESTART,
     "after N generations start again with the next seed\n(0: never; default 3000)", 0,
     2147483647L},
    {"fps", nullptr, FPS, "show the frames a second in a corner, as the hacks do"},
    {"no-fps", nullptr, NOFPS, "do not (the default)"},
    {"display", "DISPLAY", DISPLAYNAME, "the X display to draw on (default: $DISPLAY)"},
    // XScreenSaver's other common options, which a programs: line may
    // carry: meaningless here (the picture is always in colour, in the
    // screen's own visual), taken and ignored.
    {"mono", nullptr, IGNORED, "ignored (XScreenSaver's common option)"},
    {"install", nullptr, IGNORED, "ignored (XScreenSaver's common option)"},
    {"noinstall", nullptr, IGNORED, "ignored (XScreenSaver's common option)"},
    {"pair", nullptr, IGNORED, "ignored (XScreenSaver's common option)"},
    {"visual", "VISUAL", IGNOREDVALUE, "ignored (XScreenSaver's common option)"},
    {"help", nullptr, OPTIONHELP, "this text"},
    {"version", nullptr, OPTIONVERSION, "the version"},
};
// Taken here because only this file sees the array's length; the header declares it without one.
const std::size_t saveroptioncount = std::size(saveroptiontable);

saveroptions saveropt;

// Checks the text itself before converting, since strtoul alone would let through leading spaces,
// a sign or trailing letters. On failure value is still overwritten, so callers must go by the
// result.
bool windownumber(const char* text, const std::string& label, unsigned long& value,
                  std::string& why) {
    const bool hex = std::strncmp(text, "0x", 2) == 0 || std::strncmp(text, "0X", 2) == 0;
    const char* digits = hex ? text + 2 : text;
    const std::size_t n = std::strlen(digits);
    // A bare 0x leaves no digits and fails. Leading zeros count towards the limit: 0x00000001
    // passes with eight digits, 0x000000001 is refused with nine.
    bool ok = n > 0 && n <= (hex ? 8u : 10u);
    for (std::size_t k = 0; ok && k < n; ++k)
        ok = hex ? std::strchr("0123456789abcdefABCDEF", digits[k]) != nullptr
                 : digits[k] >= '0' && digits[k] <= '9';
    value = ok ? std::strtoul(digits, nullptr, hex ? 16 : 10) : 0;
    // Zero passes the digit check and is turned down here.
    if (ok && value >= 1 && value <= 0xffffffffUL) return true;
    why = label + ": " + quoted(text) + " is not a number from 1 to 4294967295";
    return false;
}

// Called for one option at a time, so a later option overrides an earlier one that sets the same
// field. False comes only from the window id or the seed, with why filled in by their parsers.
bool savertake(int id, const char* value, long number, std::string& why) {
    switch (id) {
    case WINDOWID:
        // The target is left alone: parse in saver.cpp sets it from this flag once the whole line
        // is read, so --window-id wins over --root and --window in either order.
        saveropt.given = true;
        return windownumber(value, "--window-id", saveropt.windowid, why);
    case ROOT:
        saveropt.target = SAVERROOT;
        saveropt.windowed = false;
        break;
    case WINDOW:
        saveropt.target = SAVEROWN;
        saveropt.windowed = true;
        break;
    case DELAY:
        saveropt.delay = number;
        break;
    case EVERY:
        saveropt.every = number;
        break;
    case SEED:
        saveropt.seeded = true;
        return seedvalue(value, SEEDLOW, saveropt.seed, why);
    case RESTART:
        saveropt.restart = number;
        break;
    case FPS:
        saveropt.fps = true;
        break;
    case NOFPS:
        saveropt.fps = false;
        break;
    case DISPLAYNAME:
        // The 1 replaces a DISPLAY already in the environment. The flag below keeps the saver on X
        // even where a Wayland compositor can be reached.
        setenv("DISPLAY", value, 1);
        saveropt.xdisplay = true;
        break;
    }
    return true;
}

// The flag decides, not the number, because 0 is also what the seed field holds when none was
// given.
long saverseed() {
    return saveropt.seeded ? saveropt.seed : -1;
}
