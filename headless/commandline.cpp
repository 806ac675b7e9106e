// chromasweep-headless's options (see commandline.h).
#include "headless/commandline.h"

#include "cli/quote.h"
#include "cli/seed.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Turns command-line options into shared state: plain settings go into headlessopt, output names
// into headlessnamed. The parser is given this table and headlesstake, which switches on a row's
// id, so a new row needs a case there unless it names an output file. Nothing is opened here, and
// the state is complete only after parsing.
const optionrow headlessoptiontable[] = {
    {"seed", "N", SEED,
     "clock reading whose low 16 bits are N (0 to 65535);\n"
     "default: the clock, as the program reads it"},
    {"generations", "N", GENERATIONS,
     "generations to run after start-up (0 to 2147483647,\ndefault 1)", 0, 2147483647L},
    {"png", "FILE", PNG, "the screen as seen, 640x480 RGB PNG"},
    {"frames", "DIR", FRAMES, "a PNG after every recorded generation:\nDIR/frame-00001.png ..."},
    {"gif", "FILE", GIF, "the recorded generations as a looping animated GIF,\nlossless"},
    {"video", "FILE", VIDEO,
     "the recorded generations as a video, by the name's\n"
     "extension: .mkv FFV1 (lossless), .webm VP9 (lossless),\n"
     ".mp4 H.264 (plays everywhere); '-' writes .mkv"},
    {"every", "N", EVERY, "record generations N, 2N, 3N ... (default 1)", 1, 2147483647L},
    {"fps", "F", FPS,
     "frames a second of --gif and --video, 0.00153 to 100,\n"
     "decimals allowed (default 30)"},
    {"scale", "N", SCALE, "--video pixels per cell, 1 to 8 (default 1; .mp4: 2)", 1, 8},
    {"grid", "FILE", GRID, "the 307200 cells, raw, column by column"},
    {"screen", "FILE", SCREEN, "the screen memory, raw, row by row"},
    {"palette", "FILE", PALETTE, "the 256 palette entries, 768 bytes of 6-bit red, green, blue"},
    {"quiet", nullptr, QUIET, "no progress bar and no summary line"},
    {"help", nullptr, OPTIONHELP, "this text"},
    {"version", nullptr, OPTIONVERSION, "the version"},
};
// Counted here because the header declares the array without its bound, so other files cannot
// apply std::size to it.
const std::size_t headlessoptioncount = std::size(headlessoptiontable);

headlessoptions headlessopt;
std::vector<std::pair<int, std::string>> headlessnamed;

namespace {

// Frames a second: digits with an optional decimal part (no signs,
// exponents, hex, nan or inf), at most 100, and slow enough only while a GIF
// frame's delay, rounded to hundredths of a second, fits in its 16 bits.
bool framerate(const char* text, double& fps, std::string& why) {
    const std::size_t n = std::strlen(text);
    // Without a point this equals n, an index the loop never reaches, so a point is accepted only
    // at its first place.
    const std::size_t point = std::strcspn(text, ".");
    bool ok = n > 0 && n <= 20 && !(point == 0 && n == 1);
    // ".5" passes, but "5." fails on k + 1 < n and "1.2.3" on its second point.
    for (std::size_t k = 0; ok && k < n; ++k)
        ok = (text[k] >= '0' && text[k] <= '9') || (k == point && k + 1 < n);
    fps = ok ? std::strtod(text, nullptr) : 0;
    // Testing fps > 0 first keeps zero out of the division. 0.00153 gives a delay of 65359 and
    // passes; 0.0015 gives 66667 and is refused.
    if (ok && fps > 0 && fps <= 100 && std::floor(100.0 / fps + 0.5) <= 65535) return true;
    why = std::string("--fps: ") + quoted(text) + " is not a number from 0.00153 to 100";
    return false;
}

} // namespace

// Rows with bounds in the table are read from number, the others from value. A repeated setting
// overwrites the earlier one, while repeated output names are all kept, in order.
bool headlesstake(int id, const char* value, long number, std::string& why) {
    switch (id) {
    case SEED:
        headlessopt.seeded = true;
        return seedvalue(value, SEEDEXACT, headlessopt.seed, why);
    case GENERATIONS:
        headlessopt.generations = number;
        break;
    case FRAMES:
        if (*value == '\0') {
            why = "--frames: an empty folder name";
            return false;
        }
        headlessnamed.emplace_back(id, withoutslash(value));
        break;
    case EVERY:
        headlessopt.every = number;
        // Kept apart from the value, since an explicit 1 equals the default and the tool refuses
        // --every when nothing is recorded.
        headlessopt.everygiven = true;
        break;
    case FPS:
        headlessopt.fpsgiven = true;
        return framerate(value, headlessopt.fps, why);
    case SCALE:
        headlessopt.scale = number;
        headlessopt.scalegiven = true;
        break;
    case QUIET:
        headlessopt.quiet = true;
        break;
    default:
        // Every other option names a file: planned once all are read.
        if (value != nullptr) headlessnamed.emplace_back(id, value);
        break;
    }
    return true;
}

long headlessseed() {
    // Seed 0 is valid, so the flag decides, not the value.
    return headlessopt.seeded ? headlessopt.seed : -1;
}
