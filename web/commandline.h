// The page's options, as its worker hands them to the program: read by the
// same parser and seed rule as the command lines (the page has checked them
// first, to say what is wrong on the page).
#pragma once

#include "cli/options.h"

#include <cstddef>
#include <string>

enum weboptionid { WEBSEED = 1, WEBGENERATIONS, WEBCALM, WEBEXPLORE };
extern const optionrow weboptiontable[];
extern const std::size_t weboptioncount;

struct weboptions {
    long seed = -1;        // -1: the clock
    long generations = -1; // -1: until a key (a number: the browser tests only)
    bool calm = false;
    bool explore = false; // keys and buttons steer the run
};
extern weboptions webopt;

// The table's taker: sets webopt.
bool webtake(int id, const char* value, long number, std::string& why);

// The seed the options hold (-1: none given).
long webseed();
