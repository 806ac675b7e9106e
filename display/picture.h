// What every display does the same way in turning screen and palette
// memory into a picture: which monitor the window opens on, where the 4:3
// picture goes on its output and how it is scaled, the black bars around
// it, and the palette as 8-bit or 32-bit colours. No SDL, no Xlib.
#pragma once

#include "platform/screen.h"

#include <cstdint>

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

// The strips of an outw x outh output that the picture at dest leaves, to
// be filled black: left and right the full height, above and below the
// picture's width. A strip may be empty (w or h 0).
void barsaround(const screenrect& dest, int outw, int outh, screenrect (&bars)[4]);

// --- colours --------------------------------------------------------------------

// How every display shows a palette entry: each 6-bit intensity v becomes the
// 8-bit (v * 255 + 31) / 63, the nearest of 0 to 255 (63 is 255).
inline std::uint8_t intensity8(std::uint8_t v6) {
    return static_cast<std::uint8_t>((v6 * 255 + 31) / 63);
}

// The palette as shown: each entry's 6-bit red, green and blue made 8-bit
// (intensity8), from a 768-byte copy of palette memory (copypalette; inline:
// the video module has nothing else of the program) ...
inline void showncolours(const std::uint8_t* palette, std::uint8_t (&rgb)[256][3]) {
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) rgb[i][k] = intensity8(palette[3 * i + k]);
}
// ... or from palette memory as it is now (paletteentry, any thread).
void showncolours(std::uint8_t (&rgb)[256][3]);

// The order of a 32-bit colour's channels, from the top byte down:
// ARGB8888 (SDL's software surfaces) or ABGR8888 (OpenGL's GL_RGBA, and a
// canvas's RGBA bytes on a little-endian machine). Alpha is always 0xff.
enum colourorder { ARGB8888, ABGR8888 };
// The shown palette as 32-bit colours in that order: of palette memory as
// it is now, or of a 768-byte copy of it.
void colourwords(std::uint32_t (&words)[256], colourorder order);
void colourwords(const std::uint8_t* palette, std::uint32_t (&words)[256], colourorder order);
