// A tiny X client that plays a screensaver host's window: it makes a window
// of the size given, prints its id, then follows commands on standard input
// ("size W H", "destroy"), printing "done" after each, until end of input.
// Usage: hostwindow W H
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hostwindow W H\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "hostwindow: cannot open display\n");
        return 1;
    }
    const Window w = XCreateSimpleWindow(
        d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(std::atoi(argv[1])),
        static_cast<unsigned>(std::atoi(argv[2])), 0, WhitePixel(d, 0), WhitePixel(d, 0));
    XMapWindow(d, w);
    XSync(d, False);
    std::printf("0x%lx\n", w);
    std::fflush(stdout);
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        int width = 0, height = 0;
        if (std::sscanf(line, "size %d %d", &width, &height) == 2)
            XResizeWindow(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
        else if (std::strncmp(line, "destroy", 7) == 0)
            XDestroyWindow(d, w);
        XSync(d, False);
        std::puts("done");
        std::fflush(stdout);
    }
    XCloseDisplay(d);
    return 0;
}
