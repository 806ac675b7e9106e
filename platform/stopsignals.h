// The stop signals (SIGINT, SIGTERM, SIGHUP; the headless tool's SIGQUIT
// too), installed here for every front end; each says what a stop means
// for it. A signal ignored at start (nohup) stays ignored.
//
// The window program: each stop signal asks the run to end through its own
// shutdown (bioskey(1) then reports a keystroke), and a watchdog makes sure
// the process ends anyway when that shutdown hangs.
// The headless tool and the screensaver: a handler of their own, run as the
// signal arrives; it interrupts a system call that waits (no SA_RESTART).
#pragma once

#include <initializer_list>

// The window program's: installs the handlers (once) and starts the
// watchdog: if the process still runs 2 seconds after a stop signal (a
// display server that no longer answers), the watchdog restores the
// terminal and ends the process with that signal's usual status.
void catchstopsignals();

// Whether a stop signal came since the last call (answers true once per signal).
bool takestopsignal();

// The other front ends': handler runs on each of signals (but those ignored
// at start) as it arrives.
void onstopsignals(std::initializer_list<int> signals, void (*handler)(int));
