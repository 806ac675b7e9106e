// A test-only run of the SDL display: a one-pixel checkerboard of black
// (entry 0) and white (entry 1) cells in screen memory, shown until a key.
#include "graphics/startup.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/sdldisplay.h"

#include <cstdio>

int main() {
    selectdisplay(&sdldisplay);
    if (window_init() != 0) return 1;
    setrgbpalette(1, 63, 63, 63);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) putpixel(x, y, (x + y) & 1);
    std::puts("drawn"); // the test takes its screenshot after this
    std::fflush(stdout);
    getch();
    closegraph();
    return 0;
}
