// The program's binding to the graphics operations: the automaton and the
// palettes reach the screen only through these.
#pragma once

#include "platform/graph.h"

// Draws cell (x, y) in palette entry value.
inline void drawcell(int x, int y, int value) {
    putpixel(x, y, value);
}

// Draws a line of cells from (x0, y0) to (x1, y1) (a column or a row, in
// the order draw(put) gives them): with the clip decided once for the line
// where it lies inside, else cell by cell as drawcell does (so a test that
// counts putpixel calls counts every one). put(x, y, value) draws one.
template <class Draw> inline void drawline(int x0, int y0, int x1, int y1, Draw draw) {
    if (insideclip(x0, y0, x1, y1))
        draw([](int x, int y, int value) { putpixelinside(x, y, value); });
    else
        draw([](int x, int y, int value) { putpixel(x, y, value); });
}

// Draws the row of cells from (x0, y) to (x1, y) (x0 <= x1) in
// values[0] to values[x1 - x0]: where it lies inside the clip in one copy,
// else cell by cell as drawcell does, in visiting order (Desc: from x1 down
// to x0), so that a test that counts putpixel calls counts every one.
template <bool Desc> inline void drawrowspan(int x0, int x1, int y, const unsigned char* values) {
    if (insideclip(x0, y, x1, y)) {
        putspaninside(x0, y, values, x1 - x0 + 1);
    } else if (Desc) {
        for (int x = x1; x >= x0; --x) putpixel(x, y, values[x - x0]);
    } else {
        for (int x = x0; x <= x1; ++x) putpixel(x, y, values[x - x0]);
    }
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
