/*
 * Runs the explore mode in the window by handing the driver three callbacks: one to idle, one
 * after a generation and one after an action. The driver owns the loop and changes the run and its
 * state; the callbacks turn these into window texts, titles, shown pictures and saved files. What
 * must last between calls (the calm showing's due time, the seed in the title, the times of the
 * two text lines) is kept in variables at file level, so it is shared by whatever runs in the
 * process.
 */
#include "window/explorer.h"

#include "automaton/grid.h"
#include "display/window.h"
#include "explore.h"
#include "platform/progname.h"
#include "platform/screen.h"
#include "record/savepicture.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock = std::chrono::steady_clock;

// What the warning screen says before anything of the run shows.
const char* const WARNING = "chromasweep\n"
                            "A colour cellular automaton: 640 by 480 cells in 256 colours,\n"
                            "grown by a birth rule, with a new palette every generation.\n"
                            " \n"
                            "Warning: the whole screen changes colour many times a second.\n"
                            "Do not start it if you are sensitive to flashing light.\n"
                            " \n"
                            "Space or Enter: start\n"
                            "C: start calm (at most two pictures a second)\n"
                            "Escape or Q: end\n"
                            " \n"
                            "Once it runs, H or ? shows the keys.";

std::string keyhelp() {
    std::string text = "Keys";
    for (std::size_t i = 0; i < explorehelpcount; ++i)
        text += std::string("\n") + explorehelp[i].label + ": " + explorehelp[i].what;
    return text;
}

// For seed 7 at generation 12, running calm at a rate of 2.04, this gives "seed 7   generation 12
// 2.0 generations a second   calm"; paused, the word "paused" replaces the rate.
std::string infoline(const run& r, const explorestate& s) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", s.rate);
    return "seed " + std::to_string(r.seed) + "   generation " + std::to_string(r.generation) +
           (s.paused ? "   paused" : "   " + std::string(rate) + " generations a second") +
           (s.calm ? "   calm" : "");
}

// The calm showing's pictures, as the plain program's --calm has them.
calmshowing showing = {
    clock::now,
    [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); },
    windowshow,
};

long shownseed = -1;          // the seed the title names (none yet)
clock::time_point lastinfo{}; // when the information line was last set
clock::time_point saidat{};   // when the bottom line was set ("" after a while)
bool said = false;
constexpr auto SAYING = std::chrono::seconds(4);

// With the line switched off, the text is cleared on every call and lastinfo stays as it was.
// Otherwise it is set at most once in 250 ms, unless now is true: an update 100 ms after the last
// is dropped, not queued.
void updateinfo(const run& r, const explorestate& s, bool now) {
    if (!s.info) return windowtext(TEXTTOP, "");
    const auto t = clock::now();
    if (!now && t - lastinfo < std::chrono::milliseconds(250)) return;
    lastinfo = t;
    windowtext(TEXTTOP, infoline(r, s));
}

void say(const std::string& text) {
    windowtext(TEXTBOTTOM, text);
    saidat = clock::now();
    said = true;
}

// Called from both wait and after, so a message can expire while the driver idles as well as while
// generations pass. Clearing said makes the window's text be emptied once for each message, not on
// every call.
void fade() {
    if (said && clock::now() - saidat > SAYING) {
        windowtext(TEXTBOTTOM, "");
        said = false;
    }
}

void save(const run& r) {
    std::vector<std::uint8_t> screen(GRIDWIDTH * GRIDHEIGHT), palette(PALETTEBYTES);
    copyscreen(screen.data());
    copypalette(palette.data());
    std::string why;
    const std::string path = savepicture(r.seed, r.generation, screen.data(), palette.data(), why);
    // An empty path is the sign of failure, and only then is why used. Both outcomes go to stderr
    // and to the bottom line.
    if (path.empty()) {
        std::fprintf(stderr, "%s: the picture %s\n", programname(), why.c_str());
        say("not saved: the picture " + why);
        return;
    }
    std::fprintf(stderr, "%s: saved %s\n", programname(), path.c_str());
    say("saved " + path);
}

void wait() {
    fade();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void after(const run& r, const explorestate& s) {
    // (after every new seed or restart too: the title follows the seed)
    if (static_cast<long>(r.seed) != shownseed)
        seedtitle(static_cast<unsigned>(shownseed = r.seed));
    if (s.calm) calmstep(r.generation, showing);
    updateinfo(r, s, false);
    fade();
}

void acted(const run& r, explorestate& s, int action) {
    switch (action) {
    case ACTSTART:
    case ACTSTARTCALM:
        windowtext(TEXTPANEL, s.help ? keyhelp() : "");
        windowshowonly(s.calm);
        windowcover(false);
        // Puts the due time back to the clock's epoch, so that a time set by earlier calm showing
        // does not carry over.
        showing.due = {};
        break;
    case ACTCALM:
        windowshowonly(s.calm);
        showing.due = {};
        break;
    case ACTHELP:
        windowtext(TEXTPANEL, s.help ? keyhelp() : "");
        break;
    case ACTSAVE:
        save(r);
        break;
    case ACTFULLSCREEN:
        windowswitch();
        break;
    default:
        break;
    }
    // Paused, calm or not, the picture shown is the run's last generation.
    if (s.calm && s.paused) windowshow();
    // Passing true skips the 250 ms limit, so the effect of a key is seen in the information line
    // at once.
    updateinfo(r, s, true);
}

} // namespace

void seedtitle(unsigned seed) {
    const std::string title = std::string(programname()) + " (seed " + std::to_string(seed) + ")";
    windowtitle(title.c_str());
}

int explorewindow(long seed, bool calm, bool warning) {
    explorestate state;
    state.calm = calm;
    state.warning = warning;
    // The cover and its text are set before the driver starts; they stay until acted gets ACTSTART
    // or ACTSTARTCALM, which replaces the text and lifts the cover.
    if (warning) {
        windowcover(true);
        windowtext(TEXTPANEL, WARNING);
    }
    windowshowonly(calm);
    return exploreprogram(seed, state, {wait, after, acted});
}
