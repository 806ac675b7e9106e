// A test-only run of the SDL display: a one-pixel checkerboard of black
// (entry 0) and white (entry 1) cells in screen memory, shown until a key.
// With the argument "colours": four quarters instead, red, green, blue and
// orange (entries 2 to 5), to tell the colour channels apart.
#include "display/sdldisplay.h"
#include "graphics/startup.h"
#include "platform/graph.h"
#include "platform/keyboard.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool colours = argc > 1 && std::strcmp(argv[1], "colours") == 0;
    selectdisplay(&windowdisplay);
    if (window_init() != 0) return 1;
    setrgbpalette(1, 63, 63, 63);
    setrgbpalette(2, 63, 0, 0);
    setrgbpalette(3, 0, 63, 0);
    setrgbpalette(4, 0, 0, 63);
    setrgbpalette(5, 63, 32, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            putpixel(x, y, colours ? 2 + (x >= 320) + 2 * (y >= 240) : (x + y) & 1);
    std::puts("drawn"); // the test takes its screenshot after this
    std::fflush(stdout);
    getch();
    closegraph();
    return 0;
}
