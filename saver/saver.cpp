// chromasweep-saver: the automaton as a screensaver module, for XScreenSaver
// and MATE's screensaver. The same start-up, grid, sweeps, palettes and
// random source as the program, in a loop of its own that follows a
// screensaver's conventions: it draws where the host says, shows only whole
// generations, paces itself, ignores keys and the mouse (they belong to the
// host), starts again with the next seed instead of ending, and leaves at
// once and quietly when told to (a signal) or when its window goes away.
// On a Wayland desktop, where there is no host to give it a window, it
// shows full screen through the window program's display instead, and a
// key, a click or the pointer's moving ends it.
#include "cli/options.h"
#include "cli/quote.h"
#include "display/saverdisplay.h"
#include "display/sdldisplay.h"
#include "display/wayland.h"
#include "driver.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/progname.h"
#include "platform/stdfds.h"
#include "platform/stopsignals.h"
#include "saver/commandline.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

const char* const PROGRAM = "chromasweep-saver";

saveroptions& opt = saveropt;

// A stop signal wakes the loop through this pipe (written by the watchdog).
int wake[2] = {-1, -1};
std::atomic<bool> stopped{false};

void usagetail(std::FILE* out) {
    std::fprintf(out,
                 "\n"
                 "Photosensitivity: the whole picture changes colour at every frame. The\n"
                 "defaults show at most 2 frames a second; a shorter --delay shows more.\n"
                 "\n"
                 "Keys and the mouse are the screensaver's. SIGTERM, SIGINT and SIGHUP end it\n"
                 "by that signal (within 2 seconds, whatever the display server does); its\n"
                 "window going away ends it with status 0; 1: no display, or no true-colour\n"
                 "visual on its screen; 2: bad usage.\n");
}

const commandline COMMANDLINE = {
    saveroptiontable,
    saveroptioncount,
    true,
    "[OPTION]...",
    "chromasweep as a screensaver: a colour cellular automaton, full screen.",
    usagetail};

void parse(int argc, char** argv) {
    parseoptions(argc, argv, COMMANDLINE, savertake, usageerror);
    if (opt.given) {
        opt.target = SAVERGIVEN;
    } else if (const char* env = std::getenv("XSCREENSAVER_WINDOW"); env && *env) {
        // Set by the daemon and by the settings preview.
        std::string why;
        if (!windownumber(env, "XSCREENSAVER_WINDOW", opt.windowid, why)) usageerror(why);
        opt.target = SAVERGIVEN;
    }
}

// "FPS: N.N", the frames shown a second, counted over about a second and
// updated about once a second (as XScreenSaver's hacks show theirs).
const char* framerate(std::chrono::steady_clock::time_point now) {
    static char text[32] = "FPS: -";
    static std::chrono::steady_clock::time_point since = now;
    static long frames = 0;
    ++frames;
    const double seconds = std::chrono::duration<double>(now - since).count();
    if (seconds >= 1.0) {
        std::snprintf(text, sizeof text, "FPS: %.1f", double(frames) / seconds);
        frames = 0;
        since = now;
    }
    return text;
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

// Whether it shows on a Wayland compositor in a surface of its own: where
// one can be reached and no X window or X display was named. Wayland gives
// a client no root window, so --root there means full screen.
bool onwayland() {
    return opt.target != SAVERGIVEN && !opt.xdisplay && waylandreachable();
}

bool isstopped() {
    return stopped.load();
}

// The frame on X: the picture, with the frame rate in a corner if asked.
void showx() {
    savershow(opt.fps ? framerate(std::chrono::steady_clock::now()) : nullptr);
}
// On X: the window's events until the next frame is due (1: it is gone).
int waitx(int ms) {
    return saverwait(ms, wake[0]);
}
// On Wayland: a key, a click or the pointer's moving ends the run.
int waitinput(int ms) {
    return keywait(ms, isstopped);
}

} // namespace

int main(int argc, char** argv) {
    openstdfds();
    setprogramname(PROGRAM);
    parse(argc, argv);
    catchsignals();
    const bool wayland = onwayland();
    if (wayland) {
        // The window program's display, in the screensaver's way.
        sdlsaver(opt.windowed);
        windowshowonly();
        selectdisplay(&windowdisplay);
    } else {
        const int connected = saverconnect(opt.target, opt.windowid);
        if (connected != 0) return connected == 2 ? 0 : 1; // a window gone already: nothing to do
        selectdisplay(&saverdisplay);
    }
    run r;
    if (startrun(r, opt.seeded ? opt.seed : NOSEED) != 0) {
        if (!wayland) saverdisconnect();
        return 1;
    }

    // Frames on a fixed schedule, --delay apart.
    paceframes(r, {opt.delay, opt.every, opt.restart}, isstopped, wayland ? windowshow : showx,
               wayland ? waitinput : waitx);
    stoprun(r);
    if (!wayland) saverdisconnect();
    diebystopsignal(); // ended by a signal: by that signal
    return 0;
}
