#include "platform/stopsignals.h"

#include "platform/terminal.h"

#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

// Signal handler state: the last stop signal, whether it is still to be
// answered by a keystroke, and the pipe that wakes the watchdog.
std::atomic<int> lastsignal{0};
std::atomic<bool> pending{false};
int wakefd[2] = {-1, -1};
bool installed = false;

void onstop(int sig) {
    lastsignal.store(sig);
    pending.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakefd[1], &byte, 1);
}

// Waits for the first stop signal, gives the shutdown 2 seconds, then ends
// the process as the signal itself would have.
void watchdog() {
    char byte;
    while (read(wakefd[0], &byte, 1) != 1) {
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int sig = lastsignal.load();
    restoreterminal();
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(sig);
    _exit(128 + sig);
}

} // namespace

void catchstopsignals() {
    if (installed || pipe(wakefd) != 0) return;
    installed = true;
    std::thread(watchdog).detach();
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = onstop;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

bool takestopsignal() {
    return pending.load(std::memory_order_relaxed) && pending.exchange(false);
}
