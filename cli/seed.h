// The seed rule, for every front end: a run's seed is 0 to SEEDMAX, the low
// 16 bits of a clock reading as the program takes them. A front end is given
// one in one of two ways:
//   exact  the window program, the headless tool and the page: a whole
//          decimal number 0 to 65535, anything else refused;
//   low    the screensaver, whose settings dialog may give any number: any
//          whole decimal number of any length, of which the low 16 bits are
//          used, as of a clock reading.
#pragma once

#include <string>

constexpr long SEEDMAX = 65535;

enum seedrule { SEEDEXACT, SEEDLOW };

// The seed text gives by rule: true with seed set, else false with why
// ("--seed: 'TEXT' is not ...").
bool seedvalue(const char* text, seedrule rule, long& seed, std::string& why);
