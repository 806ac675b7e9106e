// A POSIX interval timer that asks putpixel for a poll about 60 times a
// second: its signal handler only sets the clip rectangle to 0 (an atomic
// store), so the program is never interrupted for longer than that.
#include "platform/graph.h"
#include "platform/internal.h"

#include <csignal>
#include <ctime>

namespace {

timer_t timer;
bool running = false;
bool handling = false;

void askforframe(int) {
    graph::clip.store(0, std::memory_order_relaxed);
}

} // namespace

void startframetimer() {
    if (running) return;
    if (!handling) {
        // Installed once and kept: a tick still pending when the timer is
        // deleted then finds a handler that does no harm, not the default
        // action, which would end the process.
        struct sigaction sa {};
        sa.sa_handler = askforframe;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        if (sigaction(SIGALRM, &sa, nullptr) != 0) return;
        handling = true;
    }
    sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGALRM;
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0) return;
    itimerspec period{};
    period.it_interval.tv_nsec = 1000000000L / 60;
    period.it_value = period.it_interval;
    timer_settime(timer, 0, &period, nullptr);
    running = true;
}

void stopframetimer() {
    if (!running) return;
    timer_delete(timer);
    running = false;
}
