// The web page's entry point: the program's own driver on the canvas
// display, with the page's seed and, for the browser tests only, a number of
// generations after which the run stops with its picture left on the canvas.
//
//   main(--seed S, --generations N, --calm), read by the command lines'
//   parser (web/commandline.cpp): no seed takes the clock, as the program
//   does; no generations runs until a key; --calm shows calmly (a whole
//   generation twice a second, as the window program's --calm), pushing
//   each picture to the page.
// When the run ends the page hears of it (chromasweepEnded) with the
// generations run and the seed.
#include "automaton/grid.h"
#include "cli/options.h"
#include "display/canvasdisplay.h"
#include "display/picture.h"
#include "driver.h"
#include "explore.h"
#include "platform/keyboard.h"
#include "platform/progname.h"
#include "platform/screen.h"
#include "record/snapshot.h"
#include "web/commandline.h"

#include <emscripten.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace {

long limit = -1;   // generations to run, or -1: until a key
long done = 0;     // generations completed
unsigned used = 0; // the run's seed (the clock's, when none was given)
// What the run left, for the tests.
snapshot last;

EM_JS(void, ended, (int generations, int seed, int status),
      { Module.chromasweepEnded(generations, seed, status); });

bool calm = false;

// Calm showing: the picture pushed to the page once its time has come; the
// worker sleeps meanwhile, giving way to the page's messages (keys).
calmshowing showing = {std::chrono::steady_clock::now, [] { emscripten_sleep(10); }, canvaspresent};

// After each generation: counted (and, calm, perhaps shown).
bool aftergeneration(const run& r) {
    done = r.generation;
    used = r.seed;
    if (calm) calmstep(r.generation, showing);
    return true;
}

// At the end (of a limited run: generation `limit`): what it left, and its
// picture left on the canvas.
void atend(const run& r) {
    takesnapshot(r.pixel, last);
    canvaspresent();
}

// --- the explore mode: the driver steers; the page shows --------------------

// The state the page shows (its information line, keys, calm), at once or
// at most four times a second.
EM_JS(void, tellexplore,
      (int seed, int generation, double rate, int paused, int calm, int info, int help),
      { Module.chromasweepExplore(seed, generation, rate, paused, calm, info, help); });
// A picture to save, as RGBA bytes of the grid's size: the page downloads it
// as chromasweep-SEED-GENERATION.png.
EM_JS(void, savepicture, (int seed, int generation, const unsigned char* rgba),
      { Module.chromasweepSave(seed, generation, rgba); });
// The keys' help, once: "label\twhat" lines.
EM_JS(void, tellkeys, (const char* text), { Module.chromasweepKeys(UTF8ToString(text)); });

std::chrono::steady_clock::time_point told{};
void tell(const run& r, const explorestate& s, bool now) {
    const auto t = std::chrono::steady_clock::now();
    if (!now && t - told < std::chrono::milliseconds(250)) return;
    told = t;
    tellexplore(static_cast<int>(r.seed), static_cast<int>(r.generation), s.rate, s.paused, s.calm,
                s.info, s.help);
}

void explorewait() {
    emscripten_sleep(10); // keys and buttons come meanwhile
}

void exploreafter(const run& r, const explorestate& s) {
    done = r.generation;
    used = r.seed;
    if (s.calm) calmstep(r.generation, showing);
    tell(r, s, false);
}

void exploreacted(const run& r, explorestate& s, int action) {
    done = r.generation;
    used = r.seed;
    if (action == ACTSAVE) {
        // The last completed generation (paused: the one shown) as seen.
        static std::uint8_t screen[GRIDWIDTH * GRIDHEIGHT], palette[PALETTEBYTES];
        static std::uint32_t rgba[GRIDWIDTH * GRIDHEIGHT];
        copyscreen(screen);
        copypalette(palette);
        std::uint32_t words[256];
        colourwords(palette, words, ABGR8888); // bytes R, G, B, A
        for (int i = 0; i < GRIDWIDTH * GRIDHEIGHT; ++i) rgba[i] = words[screen[i]];
        savepicture(static_cast<int>(r.seed), static_cast<int>(r.generation),
                    reinterpret_cast<const unsigned char*>(rgba));
    }
    // Paused and calm, the picture shown is the run's last generation (as
    // the window has it; running, a new seed's first shows by the calm showing).
    if (s.calm && s.paused) canvaspresent();
    tell(r, s, true);
}

int explore(long seed) {
    std::string keys;
    for (std::size_t i = 0; i < explorehelpcount; ++i)
        keys += std::string(explorehelp[i].label) + "\t" + explorehelp[i].what + "\n";
    tellkeys(keys.c_str());
    explorestate s;
    s.calm = calm;
    return exploreprogram(seed, s, {explorewait, exploreafter, exploreacted});
}

// A name the page spells a character at a time, then 0 (longer ones cut).
struct spelling {
    char text[32] = {};
    std::size_t n = 0;
};
// Takes c; true when the name is whole (c was 0), in name.text.
bool spell(spelling& name, int c) {
    if (c != 0) {
        if (name.n + 1 < sizeof name.text) name.text[name.n++] = static_cast<char>(c);
        return false;
    }
    name.text[name.n] = '\0';
    name.n = 0;
    return true;
}

} // namespace

// An action from the page's buttons, by its name, a character at a time and
// then 0 (as webkeyname): taken as its key would be.
extern "C" EMSCRIPTEN_KEEPALIVE void webaction(int c) {
    static spelling name;
    if (spell(name, c)) pushaction(exploreactionnamed(name.text));
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* webgrid() {
    return last.grid.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* webscreen() {
    return last.screen.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* webpalette() {
    return last.palette.data();
}
// The generations run so far (the tests watch a run pause).
extern "C" EMSCRIPTEN_KEEPALIVE int webgenerations() {
    return static_cast<int>(done);
}
// A key from the page, by the browser's name for it (KeyboardEvent.key), a
// character at a time and then 0: its code (keynamed, the one list of key
// codes) into the queue, unless it is a modifier alone.
extern "C" EMSCRIPTEN_KEEPALIVE void webkeyname(int c) {
    static spelling name;
    if (!spell(name, c)) return;
    const int code = keynamed(name.text);
    if (code != 0) pushkey(code);
}

int main(int argc, char** argv) {
    setprogramname("chromasweep");
    const commandline cl = {weboptiontable, weboptioncount, false, "", "", nullptr};
    std::string why;
    if (readoptions(argc, argv, cl, webtake, why) != 0) {
        std::printf("%s\n", why.c_str()); // (the page checks first: only a broken page gets here)
        ended(0, 0, 2);
        return 2;
    }
    const long seed = webopt.seed;
    limit = webopt.generations;
    calm = webopt.calm;
    selectdisplay(&canvasdisplay);
    setbioskeyhook(canvasyield);
    setkeywaithook(canvasyield);
    const int status = webopt.explore ? explore(seed >= 0 ? seed : NOSEED)
                                      : runprogram(seed >= 0 ? seed : NOSEED, limit,
                                                   {aftergeneration, limit >= 0 ? atend : nullptr});
    ended(static_cast<int>(done), static_cast<int>(used), status);
    return 0;
}
