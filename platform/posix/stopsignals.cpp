// The window program's stop signals are blocked in every thread of the
// process but one, the watchdog, which takes them with sigwait(): no
// asynchronous handler runs anywhere, so nothing is interrupted at an
// awkward moment.
#include "platform/posix/signals.h"

#include "platform/terminal.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iterator>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// How long the program's own shutdown may take after a stop signal. A
// ThreadSanitizer build runs the program about ten times slower, so its test
// build waits longer: there the tests look for races, not at this timing.
#if defined(__SANITIZE_THREAD__)
constexpr auto GRACE = std::chrono::seconds(8);
#else
constexpr auto GRACE = std::chrono::seconds(2);
#endif

// The signals taken (those not ignored at start), and whether one is still
// to be answered by a keystroke.
sigset_t taken;
std::atomic<bool> pending{false};
std::atomic<int> caught{0}; // the first stop signal, once it came
void (*whenstopped)() = nullptr;
bool installed = false;

// Ends the process as sig itself would have.
[[noreturn]] void dieby(int sig) {
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    std::raise(sig);
    _exit(128 + sig);
}

// Waits for the first stop signal, gives the program's own shutdown GRACE,
// then ends the process as the signal itself would have.
void watchdog() {
    int sig = 0;
    while (sigwait(&taken, &sig) != 0) {
    }
    caught.store(sig);
    pending.store(true);
    if (whenstopped != nullptr) whenstopped();
    std::this_thread::sleep_for(GRACE);
    restoreterminal();
    dieby(sig);
}

// The signals onstopsignals() installed a handler for (or found ignored);
// empty until then (a zeroed set is the empty one).
sigset_t handled;

// Whether sig was ignored when the process started (and so stays ignored).
bool ignoredatstart(int sig) {
    struct sigaction old {};
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

} // namespace

void catchstopsignals(void (*onstop)()) {
    if (installed) return;
    installed = true;
    whenstopped = onstop;
    sigemptyset(&taken);
    for (int sig : WATCHEDSIGNALS)
        if (!ignoredatstart(sig)) sigaddset(&taken, sig);
    // Blocked here, in the program's thread, before any other thread starts:
    // every thread started later (the display's, the GL library's) inherits it.
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    std::thread(watchdog).detach();
}

void diebystopsignal() {
    const int sig = caught.load();
    if (sig != 0) dieby(sig);
}

bool takestopsignal() {
    return pending.load(std::memory_order_relaxed) && pending.exchange(false);
}

void onstopsignals(void (*handler)(int)) {
    sigemptyset(&handled);
    std::vector<int> signals(std::begin(HANDLEDSIGNALS), std::end(HANDLEDSIGNALS));
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    for (int sig : {SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_IGN);
    for (int sig : signals) sigaddset(&handled, sig);
    for (int sig : signals) {
        if (ignoredatstart(sig)) continue;
        struct sigaction sa {};
        sa.sa_handler = handler;
        sa.sa_mask = handled; // one stop at a time
        sigaction(sig, &sa, nullptr);
    }
}

void holdstopsignals(sigset_t& old) {
    pthread_sigmask(SIG_BLOCK, &handled, &old);
}

void restoresignals(const sigset_t& old) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}
