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

#include "record/origin.h"
#include "record/output.h"

#include <cstddef>
#include <string>
#include <vector>

struct recordingkind {
    const char* option; // the tool's option that asks for it ("gif")
    // A kind written into one file: "" when the planned output can take it
    // (by its name, where it leads), else why not (without the option or
    // the name). nullptr for a kind written into a folder.
    std::string (*check)(const outfile& out);
    // A kind written into a folder, a file a recorded generation: plans the
    // folder name for a run of generations recording every every-th, beside
    // the other outputs. 0, or the status (2 bad usage, 1 a failure) with
    // why. nullptr for a kind written into one file.
    int (*planfolder)(const std::string& name, long generations, long every,
                      const std::vector<const outfile*>& others, std::string& why);
    // The scale it is recorded at unless --scale says; nullptr: it takes no
    // scale.
    int (*defaultscale)(const outfile& out);
    bool rated; // it takes --fps
    bool pngs;  // each recorded generation comes with its PNG (encoded beside the run)
    // Begins on the opened output (a folder kind: its folder; out unused),
    // for a run of seed from.seed recording every from.every-th generation up
    // to from.generation.
    bool (*begin)(outfile& out, double fps, int scale, const origin& from, std::string& why);
    // Generation n, in order: its screen, palette and (pngs) PNG.
    bool (*frame)(long n, const unsigned char* screen, const unsigned char* palette,
                  const std::vector<unsigned char>& png, std::string& why);
    bool (*end)(std::string& why);
    // Frees what an unfinished recording holds, writing nothing more (a
    // folder kind: removes the folder this run made, when empty).
    void (*abandon)();
    // What a stop signal must remove, from the handler (nullptr: nothing).
    void (*stop)();
};

// Every kind, in the order the tool writes them.
extern const recordingkind* const recordingkinds[];
extern const std::size_t recordingkindcount;

// The kind whose option is option, or nullptr.
const recordingkind* recordingkindfor(const std::string& option);
