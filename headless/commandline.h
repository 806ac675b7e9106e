// chromasweep-headless's options: its table and what each sets, apart from
// the tool so that the fuzz target reads the very same table and takers.
#pragma once

#include "cli/options.h"
#include "record/output.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The command line, one row per option: the table drives getopt_long and
// --help alike.
enum headlessoptionid {
    SEED = 1,
    GENERATIONS,
    PNG,
    FRAMES,
    GIF,
    VIDEO,
    EVERY,
    FPS,
    SCALE,
    GRID,
    SCREEN,
    PALETTE,
    QUIET,
};
extern const optionrow headlessoptiontable[];
extern const std::size_t headlessoptioncount;

// What the command line asked for (the outputs are planned from named once
// every option is read).
struct headlessoptions {
    bool seeded = false;
    long seed = 0;
    long generations = 1;
    outfile png, grid, screen, palette; // (the recordings' outputs are the tool's)
    long every = 1, scale = 0;          // scale 0: the video kind's default
    double fps = 30;
    bool everygiven = false, fpsgiven = false, scalegiven = false;
    bool quiet = false;
};
extern headlessoptions headlessopt;

// The options that name an output file, in the command line's order, with
// the name given.
extern std::vector<std::pair<int, std::string>> headlessnamed;

// The table's taker: sets headlessopt and headlessnamed.
bool headlesstake(int id, const char* value, long number, std::string& why);

// The seed the options hold (-1: none given).
long headlessseed();
