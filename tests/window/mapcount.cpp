// Counts the windows mapped on the screen's root window (MapNotify of its
// children) from the moment it says "ready" until SIGTERM, then prints the
// count. Polling for windows can miss one that lives for 0.2 s; the events
// cannot.
#include <X11/Xlib.h>

#include <poll.h>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t done = 0;

void onterm(int) {
    done = 1;
}

} // namespace

int main() {
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        std::fprintf(stderr, "mapcount: no display\n");
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = onterm;
    sigaction(SIGTERM, &sa, nullptr);
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);
    std::puts("ready");
    std::fflush(stdout);
    int maps = 0;
    for (;;) {
        while (XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(x)) ++maps;
        }
        if (done) break;
        pollfd p{ConnectionNumber(x), POLLIN, 0};
        poll(&p, 1, 20);
    }
    XSync(x, False); // what the server sent before the signal
    while (XPending(x) > 0) {
        XEvent e;
        XNextEvent(x, &e);
        if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(x)) ++maps;
    }
    std::printf("%d\n", maps);
    XCloseDisplay(x);
    return 0;
}
