// Where a file comes from: what every picture and animation the headless
// tool writes says of its run (origin.cpp).
#pragma once

#include <string>

// What every file the tool writes says of its run, so that the run can be
// made again from the file alone: the program and its version, the seed, and
// the generation shown (a picture) or the generations recorded (an
// animation: every every-th, up to generation). Nothing in it varies between
// two runs of the same seed and count, so that their files are the same.
struct origin {
    unsigned seed = 0;
    long generation = 0;
    long every = 0; // 0: a picture of generation; else an animation's
};
// "chromasweep 1.0.0"
std::string originsoftware();
// One line: the program, the seed, the generations, and the command that
// makes them again.
std::string origintext(const origin& from);
