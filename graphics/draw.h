// The program's binding to the graphics operations: the automaton and the
// palettes reach the screen only through these.
#pragma once

#include "platform/graph.h"

// Draws cell (x, y) in palette entry value.
inline void drawcell(int x, int y, int value) {
    putpixel(x, y, value);
}

// Sets one palette entry; intensities 0 to 63 (of larger values the low six
// bits count).
inline void setpaletteentry(int index, int red, int green, int blue) {
    setrgbpalette(index, red, green, blue);
}

// Leaves graphics mode.
inline void leavegraphics() {
    closegraph();
}
