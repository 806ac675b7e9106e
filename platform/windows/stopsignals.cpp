// Windows' stops: the console's Ctrl+C and Ctrl+Break, and its closing (or
// the user logging off, the system shutting down), which the system tells a
// handler of ours on a thread of its own. They ask the run to end through
// its own shutdown, as the stop signals do elsewhere, and the process ends
// anyway if that shutdown takes longer than its grace.
#include "platform/stopsignals.h"

#include "platform/terminal.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

constexpr auto GRACE = std::chrono::seconds(2);

std::atomic<bool> pending{false};
std::atomic<int> caught{0}; // the first stop (as SIGINT or SIGTERM), once it came
void (*whenstopped)() = nullptr;
bool installed = false;

BOOL WINAPI onconsole(DWORD event) {
    const int sig = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    if (!caught.compare_exchange_strong(none, sig)) return TRUE; // stopping already
    pending.store(true);
    if (whenstopped != nullptr) whenstopped();
    std::this_thread::sleep_for(GRACE);
    restoreterminal();
    ExitProcess(static_cast<UINT>(128 + sig));
}

} // namespace

void catchstopsignals(void (*onstop)()) {
    if (installed) return;
    installed = true;
    whenstopped = onstop;
    SetConsoleCtrlHandler(onconsole, TRUE);
}

void diebystopsignal() {
    const int sig = caught.load();
    if (sig != 0) ExitProcess(static_cast<UINT>(128 + sig));
}

bool takestopsignal() {
    return pending.load(std::memory_order_relaxed) && pending.exchange(false);
}
