// One interface for the recordings the headless tool writes over a run (an
// animated GIF, a video): each kind is a row, made in its own file of
// record/ and listed in recordingkinds (recording.cpp). A kind checks its
// planned output before the run, begins on it once the output is open, takes
// each recorded generation's screen and palette in order, and ends (or, on a
// failure or a stop, is abandoned: nothing more is written). What every kind
// shares is the tool's, written once there: which generations are recorded
// (--every), the rate (--fps), the scale, and the output rules (output.h).
// Adding a kind: a file in record/ with its row, its name in recordingkinds,
// and its option's row in the tool's table.
#pragma once

#include "record/output.h"

#include <cstddef>
#include <string>

struct recordingkind {
    const char* option; // the tool's option that asks for it ("gif")
    // "" when the planned output can take this kind (by its name, where it
    // leads), else why not (without the option or the name).
    std::string (*check)(const outfile& out);
    // The scale it is recorded at unless --scale says; nullptr: it takes no
    // scale.
    int (*defaultscale)(const outfile& out);
    bool (*begin)(outfile& out, double fps, int scale, std::string& why);
    bool (*frame)(const unsigned char* screen, const unsigned char* palette, std::string& why);
    bool (*end)(std::string& why);
    void (*abandon)();
};

// Every kind, in the order the tool writes them.
extern const recordingkind* const recordingkinds[];
extern const std::size_t recordingkindcount;

// The kind whose option is option, or nullptr.
const recordingkind* recordingkindfor(const std::string& option);
