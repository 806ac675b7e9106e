// The SVGA256 driver's behaviour: switching the display into a mode, and the
// adapter's default palette.
#include "platform/internal.h"

#include <cstdint>

#include <cstdio>
#include <cstdlib>

void svga256entermode(int width, int height) {
    if (currentdisplay()->open(width, height) == 0) return;
    // The card cannot show the mode. The driver gives up on the spot, as the
    // adapter's own driver does, but with a failure status: nothing ran.
    std::fputs("\r\nMode not supported on this card.\r\n", stdout);
    std::fflush(stdout);
    std::exit(1);
}

namespace {

std::uint8_t scale(int v, int num, int den) {
    return static_cast<std::uint8_t>((v * num + den / 2) / den);
}

} // namespace

// In the manner of the VGA's: the 16 text colours, 16 greys, 216 hue ramps
// (24 hues at 3 saturations and 3 brightnesses), then black. Entries 0 and 255
// are black.
void defaultpalette(rgb6* p) {
    for (int i = 0; i < 16; ++i) {
        const int bright = (i & 8) ? 21 : 0;
        p[i].r = static_cast<std::uint8_t>(((i & 4) ? 42 : 0) + bright);
        p[i].g = static_cast<std::uint8_t>(((i & 2) ? 42 : 0) + bright);
        p[i].b = static_cast<std::uint8_t>(((i & 1) ? 42 : 0) + bright);
    }
    p[6].g = 21; // brown rather than dark yellow
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t v = scale(i, 63, 15);
        p[16 + i] = {v, v, v};
    }
    const int brightness[3] = {63, 28, 16};
    const int whiteness[3] = {0, 2, 3}; // quarters of white mixed into the hue
    int index = 32;
    for (int b : brightness) {
        for (int w : whiteness) {
            for (int hue = 0; hue < 24; ++hue) {
                // Pure hue on a 0..4 scale per channel: six sectors of four steps.
                const int sector = hue / 4, step = hue % 4;
                int c[3];
                const int up = step, down = 4 - step;
                switch (sector) {
                case 0:
                    c[0] = 4, c[1] = 0, c[2] = up;
                    break; // red to magenta-ish
                case 1:
                    c[0] = down, c[1] = 0, c[2] = 4;
                    break; // to blue
                case 2:
                    c[0] = 0, c[1] = up, c[2] = 4;
                    break; // to cyan
                case 3:
                    c[0] = 0, c[1] = 4, c[2] = down;
                    break; // to green
                case 4:
                    c[0] = up, c[1] = 4, c[2] = 0;
                    break; // to yellow
                default:
                    c[0] = 4, c[1] = down, c[2] = 0;
                    break; // back to red
                }
                std::uint8_t out[3];
                for (int k = 0; k < 3; ++k) {
                    const int mixed = c[k] * (4 - w) + 4 * w; // 0..16
                    out[k] = scale(mixed, b, 16);
                }
                p[index++] = {out[0], out[1], out[2]};
            }
        }
    }
    while (index < 256) p[index++] = {0, 0, 0};
}
