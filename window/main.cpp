// chromasweep: a full-screen colour cellular automaton. Any key ends it.
// Run with no arguments it starts at once; --help and --version answer
// without opening a window, and anything else is refused before one opens:
// nothing typed at it starts the flashing by surprise.
#include "cli/options.h"
#include "display/sdldisplay.h"
#include "driver.h"
#include "platform/progname.h"
#include "platform/stdfds.h"
#include "platform/stopsignals.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

const char* const PROGRAM = "chromasweep";

const optionrow optiontable[] = {
    {"help", nullptr, OPTIONHELP, "this text"},
    {"version", nullptr, OPTIONVERSION, "the version"},
};

void usagetail(std::FILE* out) {
    std::fprintf(out, "\n"
                      "Photosensitivity: the whole screen changes colour many times a second.\n"
                      "Do not run it if you are sensitive to flashing light.\n"
                      "\n"
                      "Exit status: 0 when a key, closing the window or a stop signal ended it;\n"
                      "1 when no window can be opened or the display connection is lost; 2 bad\n"
                      "usage; 255 when graphics start-up or the grid allocation failed.\n");
}

[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, why.c_str());
    std::exit(2);
}

bool take(int, const char*, long, std::string&) {
    return true; // (no option of its own)
}

const commandline COMMANDLINE = {optiontable,
                                 std::size(optiontable),
                                 false,
                                 "[OPTION]",
                                 "A full-screen colour cellular automaton. Any key ends it.",
                                 usagetail};

} // namespace

int main(int argc, char** argv) {
    openstdfds(); // before SDL opens its display connection
    setprogramname(PROGRAM);
    parseoptions(argc, argv, COMMANDLINE, take, refuse);
    // A stop signal asks for the program's own shutdown (a keystroke), with a
    // watchdog for a display server that no longer answers: installed
    // before any thread starts, so that every thread has them blocked.
    catchstopsignals();
    selectdisplay(&sdldisplay);
    return runprogram();
}
