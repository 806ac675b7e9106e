/*
 * Runs the automaton in a loop that first empties the key queue, turning each key into an action,
 * then either runs one generation or waits. The actions change the flags in explorestate or the
 * run itself, and the front end hears of those taken through its hooks. Buttons take the same
 * path: pushaction() queues the action's key, so the loop has one source of commands and changes
 * the run only between generations.
 */
#include "explore.h"

#include "platform/keyboard.h"

#include <chrono>
#include <cstring>
#include <iterator>
#include <random>

namespace {

// Order matters: explorekeyof() returns the first match, so ACTNEWSEED gives 'n' and ACTHELP gives
// 'h'.
const struct {
    int code;
    int action;
} KEYS[] = {
    {KEYSPACE, ACTPAUSE}, {KEYRIGHT, ACTSTEP},  {'n', ACTNEWSEED}, {'N', ACTNEWSEED},
    {'r', ACTRESTART},    {'R', ACTRESTART},    {'c', ACTCALM},    {'C', ACTCALM},
    {'i', ACTINFO},       {'I', ACTINFO},       {'s', ACTSAVE},    {'S', ACTSAVE},
    {'f', ACTFULLSCREEN}, {'F', ACTFULLSCREEN}, {'h', ACTHELP},    {'H', ACTHELP},
    {'?', ACTHELP},       {'/', ACTHELP}, // (the key of ? where the window cannot tell shift)
    {KEYESCAPE, ACTQUIT}, {'q', ACTQUIT},       {'Q', ACTQUIT},
};

// Indexed by exploreaction, so the order must follow the enum; the empty first name is ACTNONE's.
const char* const NAMES[] = {"",     "pause",      "step", "newseed", "restart", "calm",     "info",
                             "save", "fullscreen", "help", "quit",    "start",   "startcalm"};

// Generations a second, over about the last second.
struct ratecount {
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    long generations = 0;
};

void count(ratecount& c, explorestate& s, bool ran) {
    const auto now = std::chrono::steady_clock::now();
    if (ran) ++c.generations;
    const double seconds = std::chrono::duration<double>(now - c.since).count();
    // The count is divided by the time really passed: 120 generations in 1.5 seconds give 80. Then
    // a new count begins.
    if (seconds >= 1.0) {
        s.rate = c.generations / seconds;
        c = {now, 0};
    }
}

} // namespace

const explorekeyhelp explorehelp[] = {
    {"Space", "pause, go on"},
    {"Right arrow", "one generation (paused)"},
    {"N", "a new seed"},
    {"R", "this seed again"},
    {"C", "calm showing on or off"},
    {"I", "the seed, generation and rate"},
    {"S", "save the picture (PNG)"},
    {"F", "full screen or a window"},
    {"H or ?", "these keys"},
    {"Escape or Q", "the end"},
};
const std::size_t explorehelpcount = std::size(explorehelp);

int exploreactionofkey(int code, bool warning) {
    if (warning) {
        if (code == KEYSPACE || code == KEYENTER) return ACTSTART;
        if (code == 'c' || code == 'C') return ACTSTARTCALM;
        if (code == KEYESCAPE || code == 'q' || code == 'Q') return ACTQUIT;
        return ACTNONE;
    }
    for (const auto& k : KEYS)
        if (k.code == code) return k.action;
    return ACTNONE;
}

int explorekeyof(int action) {
    if (action == ACTSTART) return KEYSPACE;
    // 'c' means this only while the warning shows; afterwards the same key toggles calm.
    if (action == ACTSTARTCALM) return 'c';
    for (const auto& k : KEYS)
        if (k.action == action) return k.code;
    return 0;
}

const char* exploreactionname(int action) {
    return action > ACTNONE && action <= ACTSTARTCALM ? NAMES[action] : "";
}

int exploreactionnamed(const char* name) {
    for (int a = ACTPAUSE; a <= ACTSTARTCALM; ++a)
        if (std::strcmp(NAMES[a], name) == 0) return a;
    return ACTNONE;
}

void pushaction(int action) {
    const int code = explorekeyof(action);
    if (code != 0) pushkey(code);
}

unsigned freshseed() {
    std::random_device source;
    return static_cast<unsigned>(source()) & 0xffffu;
}

int exploreprogram(long seed, explorestate s, explorehooks hooks) {
    run r;
    if (startrun(r, seed) != 0) return -1;
    auto after = [&] {
        if (hooks.after != nullptr) hooks.after(r, s);
    };
    if (!s.warning) after();
    ratecount rate;
    // As the plain run tests for a key before each generation, the keys
    // waiting are taken before each.
    for (bool quit = false;;) {
        while (!quit && bioskey(1) != 0) {
            const int action = exploreactionofkey(getch(), s.warning);
            // Saving and full screen have no case here: they are left to hooks.acted.
            switch (action) {
            case ACTNONE:
                // Goes on to the next waiting key, past both hooks.
                continue;
            case ACTSTART:
            case ACTSTARTCALM:
                s.warning = false;
                s.calm = s.calm || action == ACTSTARTCALM;
                // Idle time since the last count would otherwise lower the first rate.
                rate = {};
                break;
            case ACTPAUSE:
                s.paused = !s.paused;
                if (s.paused) s.rate = 0;
                rate = {};
                break;
            case ACTSTEP:
                // A step asked for while running is dropped, without a call to the hooks.
                if (!s.paused) continue;
                rungeneration(r);
                break;
            case ACTNEWSEED:
                seedrun(r, freshseed());
                break;
            case ACTRESTART:
                // Leaves paused as it is, so a restart while paused shows generation 0 and stays
                // there.
                seedrun(r, r.seed);
                break;
            case ACTCALM:
                s.calm = !s.calm;
                break;
            case ACTINFO:
                s.info = !s.info;
                break;
            case ACTHELP:
                s.help = !s.help;
                break;
            case ACTQUIT:
                quit = true;
                break;
            }
            // Comes before after(), so that after() sees any change the front end makes to s here.
            if (hooks.acted != nullptr) hooks.acted(r, s, action);
            // a step, a new seed or a restart made a generation to show
            if (action == ACTSTART || action == ACTSTEP || action == ACTNEWSEED ||
                action == ACTRESTART)
                after();
        }
        // Keys still waiting behind the quit are left in the queue.
        if (quit) break;
        const bool running = !s.warning && !s.paused;
        if (running) {
            rungeneration(r);
            after();
        } else if (hooks.wait != nullptr) {
            hooks.wait();
        }
        // Called while idle too, so that idle seconds are closed off with a rate of 0 instead of
        // piling up. Steps made while paused are not counted.
        count(rate, s, running);
    }
    stoprun(r);
    return 0;
}
