// chromasweep-saver's options: its table and what each sets, apart from the
// module so that the fuzz target reads the very same table and takers.
#pragma once

#include "cli/options.h"
#include "display/saverdisplay.h"
#include "driver.h"
#include "saver/pacing.h"

#include <cstddef>
#include <string>

// The command line, one row per option: the table drives getopt_long_only
// (XScreenSaver's modules take -root as well as --root) and --help alike.
enum saveroptionid {
    WINDOWID = 1,
    ROOT,
    WINDOW,
    DELAY,
    EVERY,
    SEED,
    RESTART,
    FPS,
    NOFPS,
    DISPLAYNAME,
    IGNORED,
    IGNOREDVALUE
};
extern const optionrow saveroptiontable[];
extern const std::size_t saveroptioncount;

// What the command line asked for.
struct saveroptions {
    int target = SAVEROWN;
    unsigned long windowid = 0;
    bool given = false;    // --window-id
    bool windowed = false; // --window said so
    bool xdisplay = false; // --display said which X display
    long delay = SAVERDELAY, every = SAVEREVERY, restart = SAVERRESTART;
    bool seeded = false;
    long seed = 0;
    bool fps = false;
};
extern saveroptions saveropt;

// A window id: decimal, or 0x hex, 1 to 4294967295; a bad one is said as
// label's.
bool windownumber(const char* text, const std::string& label, unsigned long& value,
                  std::string& why);

// The table's taker: sets saveropt (and for --display, DISPLAY).
bool savertake(int id, const char* value, long number, std::string& why);

// The seed the options hold (-1: none given).
long saverseed();
