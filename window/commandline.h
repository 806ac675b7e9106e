// chromasweep's options: its table and what each sets, apart from the
// program so that the fuzz target reads the very same table and takers.
#pragma once

#include "cli/options.h"

#include <cstddef>
#include <string>

enum windowoptionid { CALM = 1, SEED, EXPLORE, WINDOW, WARNING };
extern const optionrow windowoptiontable[];
extern const std::size_t windowoptioncount;

// What the command line asked for.
struct windowoptions {
    bool calm = false;
    long seed = -1; // -1: the clock
    bool explore = false;
    bool window = false;
    bool warning = false; // (explore too)
};
extern windowoptions windowopt;

// The table's taker: sets windowopt.
bool windowtake(int id, const char* value, long number, std::string& why);

// The seed the options hold (-1: none given).
long windowseed();
