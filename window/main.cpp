// chromasweep: a full-screen colour cellular automaton. Any key ends it.
// Run with no arguments it starts at once, exactly as it always has. Its
// options: --calm (the picture changes at most twice a second), --seed S
// (the run the headless tool and the page give for S); --help and --version
// answer without opening a window, and anything else is refused before one
// opens: nothing typed at it starts the flashing by surprise.
#include "cli/options.h"
#include "display/window.h"
#include "driver.h"
#include "platform/progname.h"
#include "platform/stdfds.h"
#include "platform/stopsignals.h"
#include "window/commandline.h"
#include "window/explorer.h"

#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>

namespace {

const char* const PROGRAM = "chromasweep";

void usagetail(std::FILE* out) {
    std::fprintf(out, "\n"
                      "Photosensitivity: the whole screen changes colour many times a second.\n"
                      "Do not run it if you are sensitive to flashing light; --calm changes the\n"
                      "picture at most twice a second.\n"
                      "\n"
                      "Exit status: 0 when a key, closing the window or a stop signal ended it;\n"
                      "1 when no window can be opened or the display connection is lost; 2 bad\n"
                      "usage; 255 when graphics start-up or the grid allocation failed.\n");
}

const commandline COMMANDLINE = {windowoptiontable,
                                 windowoptioncount,
                                 false,
                                 "[OPTION]...",
                                 "A full-screen colour cellular automaton. Any key ends it\n"
                                 "(with --explore, keys steer it).",
                                 usagetail};

// Calm showing: after each generation that it shows, the picture is handed
// to the window once its time has come.
calmshowing showing = {
    std::chrono::steady_clock::now,
    [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); },
    windowshow,
};
bool calm = false;

// After start-up (generation 0), the title names the run's seed, the
// clock's when none was given; after each generation, calm, the picture is
// handed to the window once its time has come.
bool after(const run& r) {
    if (r.generation == 0) seedtitle(r.seed);
    if (calm) calmstep(r.generation, showing);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    openstdfds(); // before SDL opens its display connection
    setprogramname(PROGRAM);
    parseoptions(argc, argv, COMMANDLINE, windowtake, usageerror);
    // A stop signal asks for the program's own shutdown (a keystroke), with a
    // watchdog for a display server that no longer answers: installed
    // before any thread starts, so that every thread has them blocked.
    catchstopsignals();
    selectdisplay(&windowdisplay);
    if (windowopt.window) windowresizable(true);
    if (windowopt.explore)
        return explorewindow(windowopt.seed >= 0 ? windowopt.seed : NOSEED, windowopt.calm,
                             windowopt.warning);
    calm = windowopt.calm;
    if (calm) windowshowonly();
    return runprogram(windowopt.seed >= 0 ? windowopt.seed : NOSEED, -1, {after, nullptr});
}
