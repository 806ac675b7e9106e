// The stop signals (SIGINT, SIGTERM, SIGHUP; the headless tool's SIGQUIT
// too), installed here for every front end; each says what a stop means
// for it. A signal ignored at start (nohup) stays ignored.
//
// The window program and the screensaver: each stop signal asks the run to
// end through its own shutdown (the window program's bioskey(1) then
// reports a keystroke; the saver's loop is woken), and a watchdog makes sure
// the process ends anyway when that shutdown hangs on a display server that
// no longer answers.
// The headless tool: a handler of its own, run as the signal arrives.
//
// On Windows the stops are the console's: Ctrl+C, Ctrl+Break and closing the
// console (platform/windows/stopsignals.cpp); the POSIX lists and the
// headless tool's handling are in platform/posix/signals.h.
#pragma once

// Installs the handlers (once) and starts the watchdog: when a stop signal
// comes, onstop (when given) is called on the watchdog's thread; if the
// process still runs 2 seconds later, the watchdog restores the terminal and
// ends the process by that signal (on Windows, with status 128 + SIGINT's
// number).
void catchstopsignals(void (*onstop)() = nullptr);

// Ends the process by the stop signal that came (its default action, so the
// parent sees "killed by SIGTERM"); returns when none came.
void diebystopsignal();

// Whether a stop signal came since the last call (answers true once per signal).
bool takestopsignal();
