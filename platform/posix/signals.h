// The stop signals of POSIX systems, listed once, and the headless tool's
// handling of them (platform/posix/stopsignals.cpp): the window program's
// and the saver's (WATCHEDSIGNALS, which catchstopsignals() takes), and the
// headless tool's (HANDLEDSIGNALS, and every real-time signal besides).
// Their help texts and man pages are tested against these lists.
#pragma once

#include "platform/stopsignals.h"

#include <csignal>

constexpr int WATCHEDSIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int HANDLEDSIGNALS[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR};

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
