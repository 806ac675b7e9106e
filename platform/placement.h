// Where the picture goes: which monitor the window opens on, and how the
// 4:3 picture is scaled onto the screen (pure arithmetic, no SDL).
#pragma once

struct screenrect {
    int x, y, w, h;
};

// The index of the monitor whose rectangle holds the point (px, py), or 0
// when none does (or the point is unknown: n is 0).
int monitorunder(int px, int py, const screenrect* monitors, int n);

// A picture of w x h shown on an output of outw x outh pixels: the largest
// rectangle of the picture's shape, centred (black bars fill the rest), and
// the largest integer factor that fits (at least 1), by which the picture is
// first enlarged with nearest-pixel sampling before the last, smooth step to
// the rectangle ("sharp bilinear": every cell looks the same size, edges stay
// crisp). When the rectangle is exactly factor times the picture, that last
// step is skipped and the result is plain nearest-pixel.
struct picturefit {
    screenrect dest;
    int factor;
    bool exact; // dest is exactly factor * (w, h)
};
picturefit fitpicture(int w, int h, int outw, int outh);
