// How a screensaver paces the automaton, the same for every screensaver this
// program has (XScreenSaver's module, Wayland's, Windows' .scr): a frame of
// whole generations, one every delay, and a new seed now and then.
#pragma once

#include "driver.h"

#include <chrono>

// The saver's defaults, written once: its options and settings start from
// them, and a test holds its --help, its settings file and its man page to
// them. Its pacing is the calm showing's: CALMEVERY generations a frame, a
// frame every CALMPERIOD (twice a second).
constexpr long SAVERDELAY = std::chrono::microseconds(CALMPERIOD).count(); // microseconds
constexpr long SAVEREVERY = CALMEVERY;
constexpr long SAVERRESTART = 3000; // generations before the next seed

struct saverpace {
    long delay = SAVERDELAY;     // microseconds from one frame to the next
    long every = SAVEREVERY;     // generations a frame
    long restart = SAVERRESTART; // after this many generations, the next seed (0: never)
};

// Runs r a frame at a time, on a fixed schedule (the time a frame takes to
// make is part of the delay, so the rate never goes above what it says):
// pace.every generations, then show(), then wait(ms) for the time left to
// the next frame, which answers non-zero when the run is over. stopped() is
// asked between generations, and ends the run too.
void paceframes(run& r, const saverpace& pace, bool (*stopped)(), void (*show)(),
                int (*wait)(int ms));

// A wait for paceframes where the display's keys end the run: up to ms
// milliseconds, 1 as soon as a keystroke waits (a key, a click or the
// pointer's moving, as the display reports them), 0 at the time or when
// stopped() says so.
int keywait(int ms, bool (*stopped)());
