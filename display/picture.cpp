/*
 * Does the arithmetic between screen memory and a visible picture, in integers throughout.
 * fitpicture chooses the rectangle that barsaround then frames, and both colourwords overloads
 * widen the palette to 8-bit channels before packwords joins them into words.
 */
#include "display/picture.h"

int monitorunder(int px, int py, const screenrect* monitors, int n) {
    for (int i = 0; i < n; ++i) {
        const screenrect& m = monitors[i];
        // Right and bottom edges are exclusive, so a point on the border of two adjoining monitors
        // belongs to just one.
        if (px >= m.x && px < m.x + m.w && py >= m.y && py < m.y + m.h) return i;
    }
    return 0;
}

picturefit fitpicture(int w, int h, int outw, int outh) {
    picturefit fit{};
    if (w <= 0 || h <= 0 || outw <= 0 || outh <= 0) return {{0, 0, 0, 0}, 1, false};
    // The larger of the two, without rounding: compare outw * h with outh * w.
    int dw, dh;
    // For 640 x 480 on 1920 x 1080, 921600 exceeds 691200, so the height limits: dh is 1080, dw
    // 1440, the left edge 240, factor 2 and exact false.
    if (static_cast<long long>(outw) * h <= static_cast<long long>(outh) * w) {
        dw = outw;
        dh = static_cast<int>((static_cast<long long>(outw) * h + w / 2) / w);
    } else {
        dh = outh;
        dw = static_cast<int>((static_cast<long long>(outh) * w + h / 2) / h);
    }
    fit.dest = {(outw - dw) / 2, (outh - dh) / 2, dw, dh};
    fit.factor = dw / w < dh / h ? dw / w : dh / h;
    // An output smaller than the picture divides to 0.
    if (fit.factor < 1) fit.factor = 1;
    fit.exact = dw == fit.factor * w && dh == fit.factor * h;
    return fit;
}

void barsaround(const screenrect& dest, int outw, int outh, screenrect (&bars)[4]) {
    bars[0] = {0, 0, dest.x, outh};
    bars[1] = {dest.x + dest.w, 0, outw - dest.x - dest.w, outh};
    bars[2] = {dest.x, 0, dest.w, dest.y};
    bars[3] = {dest.x, dest.y + dest.h, dest.w, outh - dest.y - dest.h};
}

void showncolours(std::uint8_t (&rgb)[256][3]) {
    for (int i = 0; i < 256; ++i) {
        const rgb6 p = paletteentry(i);
        rgb[i][0] = intensity8(p.r);
        rgb[i][1] = intensity8(p.g);
        rgb[i][2] = intensity8(p.b);
    }
}

namespace {

void packwords(const std::uint8_t (&rgb)[256][3], std::uint32_t (&words)[256], colourorder order) {
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t r = rgb[i][0], g = rgb[i][1], b = rgb[i][2];
        // Pure red is 0xff0000ff in ABGR8888 and 0xffff0000 in ARGB8888.
        words[i] = 0xff000000u | (order == ABGR8888 ? b << 16 | g << 8 | r : r << 16 | g << 8 | b);
    }
}

} // namespace

void colourwords(std::uint32_t (&words)[256], colourorder order) {
    std::uint8_t rgb[256][3];
    showncolours(rgb);
    packwords(rgb, words, order);
}

void colourwords(const std::uint8_t* palette, std::uint32_t (&words)[256], colourorder order) {
    std::uint8_t rgb[256][3];
    showncolours(palette, rgb);
    packwords(rgb, words, order);
}
