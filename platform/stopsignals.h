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
#pragma once

#include <csignal>

// The stop signals, listed once: the window program's and the saver's
// (WATCHEDSIGNALS), and the headless tool's (HANDLEDSIGNALS, and every
// real-time signal besides). Their help texts and man pages are tested
// against these lists.
constexpr int WATCHEDSIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int HANDLEDSIGNALS[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR};

// Installs the handlers (once) and starts the watchdog: when a stop signal
// comes, onstop (when given) is called on the watchdog's thread; if the
// process still runs 2 seconds later, the watchdog restores the terminal and
// ends the process by that signal.
void catchstopsignals(void (*onstop)() = nullptr);

// Ends the process by the stop signal that came (its default action, so the
// parent sees "killed by SIGTERM"); returns when none came.
void diebystopsignal();

// Whether a stop signal came since the last call (answers true once per signal).
bool takestopsignal();

// The headless tool's: handler runs on every signal whose default action
// ends the process and that is asynchronous (a stop from outside: SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
// SIGXCPU, SIGPOLL, SIGPWR and the real-time signals; but those ignored at
// start) as it arrives; it interrupts a system call that waits. SIGPIPE and
// SIGXFSZ are ignored (a reader gone and a file too large are write
// errors). The faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP,
// SIGSYS) keep their defaults.
void onstopsignals(void (*handler)(int));

// Holds off, in the calling thread, the signals onstopsignals() was given
// (none before it is called), keeping the mask it had in old; and gives the
// thread that mask back. A thread started while they are held keeps them held.
void holdstopsignals(sigset_t& old);
void restoresignals(const sigset_t& old);
