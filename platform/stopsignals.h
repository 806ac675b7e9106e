// SIGINT, SIGTERM and SIGHUP for the window program: each asks the run to end
// through its own shutdown (bioskey(1) then reports a keystroke), and a
// watchdog makes sure the process ends anyway when that shutdown hangs.
#pragma once

// Installs the handlers (once; a signal ignored at start stays ignored) and
// starts the watchdog: if the process still runs 2 seconds after a stop
// signal (a display server that no longer answers), the watchdog restores
// the terminal and ends the process with that signal's usual status.
void catchstopsignals();

// Whether a stop signal came since the last call (answers true once per signal).
bool takestopsignal();
