/*
 * Stateless integer geometry: finds the monitor under a point and fits a picture, centred, into an
 * output.
 */
#include "platform/placement.h"

int monitorunder(int px, int py, const screenrect* monitors, int n) {
    for (int i = 0; i < n; ++i) {
        const screenrect& m = monitors[i];
        // Right and bottom edges are excluded, so side-by-side monitors never both claim a border
        // point.
        if (px >= m.x && px < m.x + m.w && py >= m.y && py < m.y + m.h) return i;
    }
    return 0;
}

picturefit fitpicture(int w, int h, int outw, int outh) {
    picturefit fit{};
    if (w <= 0 || h <= 0 || outw <= 0 || outh <= 0) return {{0, 0, 0, 0}, 1, false};
    // The larger of the two, without rounding: compare outw * h with outh * w.
    int dw, dh;
    // 640x480 on 1920x1080: 921600 > 691200, so height limits: dh 1080, dw 1440, x 240, factor 2,
    // not exact.
    if (static_cast<long long>(outw) * h <= static_cast<long long>(outh) * w) {
        dw = outw;
        dh = static_cast<int>((static_cast<long long>(outw) * h + w / 2) / w);
    } else {
        dh = outh;
        dw = static_cast<int>((static_cast<long long>(outh) * w + h / 2) / h);
    }
    fit.dest = {(outw - dw) / 2, (outh - dh) / 2, dw, dh};
    fit.factor = dw / w < dh / h ? dw / w : dh / h;
    // An output smaller than the picture gives 0 here.
    if (fit.factor < 1) fit.factor = 1;
    fit.exact = dw == fit.factor * w && dh == fit.factor * h;
    return fit;
}
