// chromasweep-saver: the automaton as a screensaver module, for XScreenSaver
// and MATE's screensaver. The same start-up, grid, sweeps, palettes and
// random source as the program, in a loop of its own that follows a
// screensaver's conventions: it draws where the host says, shows only whole
// generations, paces itself, ignores keys and the mouse (they belong to the
// host), starts again with the next seed instead of ending, and leaves at
// once and quietly when told to (a signal) or when its window goes away.
#include "automaton/grid.h"
#include "cli/options.h"
#include "cli/quote.h"
#include "display/saverdisplay.h"
#include "driver.h"
#include "graphics/draw.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/stdfds.h"
#include "platform/stopsignals.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const PROGRAM = "chromasweep-saver";

// The command line, one row per option: the table drives getopt_long_only
// (XScreenSaver's modules take -root as well as --root) and --help alike.
enum optionid { WINDOWID = 1, ROOT, WINDOW, DELAY, EVERY, SEED, RESTART, HELP, VERSION };
struct optionrow {
    const char* name;
    const char* arg; // nullptr: takes no value
    int id;
    long min, max; // the range of a value
    const char* help;
};
const optionrow optiontable[] = {
    {"window-id", "ID", WINDOWID, 1, 0xffffffffL,
     "draw in the X window ID (decimal or 0x hex); else in\n"
     "the one XSCREENSAVER_WINDOW names"},
    {"root", nullptr, ROOT, 0, 0, "draw in the root window"},
    {"window", nullptr, WINDOW, 0, 0, "draw in a window of its own (the default)"},
    {"delay", "USEC", DELAY, 0, 10000000,
     "microseconds from one frame to the next, 0 to 10000000\n(default 500000: 2 frames a second)"},
    {"every", "N", EVERY, 1, 1000, "generations a frame, 1 to 1000 (default 5)"},
    {"seed", "S", SEED, 0, 65535, "the first seed, 0 to 65535 (default: the clock)"},
    {"restart", "N", RESTART, 0, 2147483647L,
     "after N generations start again with the next seed\n(0: never; default 3000)"},
    {"help", nullptr, HELP, 0, 0, "this text"},
    {"version", nullptr, VERSION, 0, 0, "the version"},
};

// What the command line asked for.
struct options {
    int target = SAVEROWN;
    unsigned long windowid = 0;
    bool given = false; // --window-id
    long delay = 500000, every = 5, restart = 3000;
    bool seeded = false;
    long seed = 0;
};
options opt;

// A stop signal wakes the loop through this pipe (written by the watchdog).
int wake[2] = {-1, -1};
std::atomic<bool> stopped{false};

void usage() {
    std::printf("Usage: %s [OPTION]...\n"
                "chromasweep as a screensaver: a colour cellular automaton, full screen.\n\n",
                PROGRAM);
    for (const optionrow& o : optiontable) helprow(stdout, o.name, o.arg, o.help);
    std::printf("\n"
                "Photosensitivity: the whole picture changes colour at every frame. The\n"
                "defaults show at most 2 frames a second; a shorter --delay shows more.\n"
                "\n"
                "Keys and the mouse are the screensaver's. SIGTERM, SIGINT and SIGHUP end it\n"
                "by that signal (within 2 seconds, whatever the display server does); its\n"
                "window going away ends it with status 0; 1: no display; 2: bad usage.\n");
}

[[noreturn]] void badusage(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, why.c_str());
    std::exit(2);
}

// A whole number in the option's range: decimal, or 0x hex for a window id;
// a bad one is said as label's (the option's, unless given).
long number(const optionrow& o, const char* text, const char* label = nullptr) {
    const bool hex =
        o.id == WINDOWID && (std::strncmp(text, "0x", 2) == 0 || std::strncmp(text, "0X", 2) == 0);
    const char* digits = hex ? text + 2 : text;
    const std::size_t n = std::strlen(digits);
    bool ok = n > 0 && n <= (hex ? 8u : 10u);
    for (std::size_t k = 0; ok && k < n; ++k)
        ok = hex ? std::strchr("0123456789abcdefABCDEF", digits[k]) != nullptr
                 : digits[k] >= '0' && digits[k] <= '9';
    const long value = ok ? std::strtol(digits, nullptr, hex ? 16 : 10) : -1;
    if (!ok || value < o.min || value > o.max)
        badusage((label ? std::string(label) : std::string("--") + o.name) + ": " + quoted(text) +
                 " is not a number from " + std::to_string(o.min) + " to " + std::to_string(o.max));
    return value;
}

void parse(int argc, char** argv) {
    const std::vector<option> longs = longoptions(optiontable);
    opterr = 0;
    int c;
    while ((c = getopt_long_only(argc, argv, ":", longs.data(), nullptr)) != -1) {
        const optionrow* row = nullptr;
        for (const optionrow& o : optiontable)
            if (o.id == c) row = &o;
        switch (c) {
        case WINDOWID:
            opt.windowid = static_cast<unsigned long>(number(*row, optarg));
            opt.given = true;
            break;
        case ROOT:
            opt.target = SAVERROOT;
            break;
        case WINDOW:
            opt.target = SAVEROWN;
            break;
        case DELAY:
            opt.delay = number(*row, optarg);
            break;
        case EVERY:
            opt.every = number(*row, optarg);
            break;
        case SEED:
            opt.seed = number(*row, optarg);
            opt.seeded = true;
            break;
        case RESTART:
            opt.restart = number(*row, optarg);
            break;
        case HELP:
            usage();
            finishstdout(PROGRAM);
        case VERSION:
            printversion(PROGRAM);
        default:
            badusage(optionerror(c, argv, longs));
        }
    }
    if (optind < argc) badusage("unexpected argument " + quoted(argv[optind]));
    if (opt.given) {
        opt.target = SAVERGIVEN;
    } else if (const char* env = std::getenv("XSCREENSAVER_WINDOW"); env && *env) {
        // Set by the daemon and by the settings preview.
        opt.windowid =
            static_cast<unsigned long>(number(optiontable[0], env, "XSCREENSAVER_WINDOW"));
        opt.target = SAVERGIVEN;
    }
}

void onstop() {
    stopped.store(true);
    const char b = 1;
    [[maybe_unused]] const ssize_t n = write(wake[1], &b, 1);
}

// SIGTERM (how a host ends its module), SIGINT and SIGHUP: leave at once,
// by that signal, as a host expects of its modules; the watchdog sees to it
// when the display server no longer answers. One ignored at start stays
// ignored.
void catchsignals() {
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    catchstopsignals(onstop);
}

} // namespace

int main(int argc, char** argv) {
    openstdfds();
    parse(argc, argv);
    catchsignals();
    const int connected = saverconnect(opt.target, opt.windowid);
    if (connected != 0) return connected == 2 ? 0 : 1; // a window gone already: nothing to do
    selectdisplay(&saverdisplay);
    long seed = opt.seeded ? opt.seed : static_cast<long>(cs::time(nullptr) & 0xffff);
    grid pixel;
    if (startprogram(pixel, PROGRAM, seed) != 0) {
        saverdisconnect();
        return 1;
    }

    // Frames on a fixed schedule, --delay apart: the time a frame takes to
    // make is part of the delay, so the rate never goes above what it says.
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    int i = 0;      // the palette schedule, as the program's
    long since = 0; // generations since the last start
    int gone = 0;
    while (!stopped && !gone) {
        for (long k = 0; k < opt.every && !stopped; ++k) {
            if (opt.restart > 0 && since == opt.restart) {
                seed = (seed + 1) % 65536;
                seedrun(pixel, static_cast<unsigned>(seed));
                i = 0;
                since = 0;
            }
            rungeneration(pixel, &i);
            ++since;
        }
        if (stopped) break;
        savershow();
        const auto now = clock::now();
        next = nextdue(next, std::chrono::microseconds(opt.delay), now, clock::duration::zero());
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
        gone = saverwait(static_cast<int>(wait.count()), wake[0]);
    }
    leavegraphics();
    freegrid(pixel);
    saverdisconnect();
    diebystopsignal(); // ended by a signal: by that signal
    return 0;
}
