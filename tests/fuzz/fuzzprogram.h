// What the fuzz target knows of each program's command line: its own
// option table and taker (the programs' files, not copies), and how to read
// back what an accepted option set.
#pragma once

#include "cli/options.h"

#include <cstddef>
#include <string>
#include <vector>

// One option the taker accepted: its id, its text ("" for none) and, for a
// row with a range, its number.
struct takencall {
    int id;
    std::string text;
    long number;
};

struct fuzzprogram {
    const char* name;
    const optionrow* rows;
    std::size_t count;
    bool longonly;
    optiontaker take;
    void (*reset)(); // the options as before any was read
    // After a parse that accepted calls: "" when every value is held as
    // given, else what is not.
    std::string (*held)(const std::vector<takencall>& calls);
};

extern const fuzzprogram windowprogram, headlessprogram, saverprogram;
