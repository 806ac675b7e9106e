// Reads a screenshot of the checkerboard run and measures, for every cell,
// how many screen pixels its colour covers across and down, summing the
// blend of the pixels at its edges. Usage: cellsizes SHOT.png EXPECTED TOLERANCE
// [exact]. With "exact", every picture pixel must also be pure black or white.
// Exit 0 when every cell's coverage lies within EXPECTED +- TOLERANCE.
#include "display/picture.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int shotw = 0, shoth = 0;
std::vector<unsigned char> rgb;

double white(int x, int y) {
    return rgb[3 * (static_cast<std::size_t>(y) * shotw + x)] / 255.0;
}

// Coverage of each cell along one line of pixels crossing n cells, where
// value(p) is the white fraction of pixel p, start the line's first picture
// pixel, scale the pixels per cell, and whitefirst whether cell 0 is white.
std::vector<double> line(int n, int start, int length, double scale, bool whitefirst,
                         double (*value)(int, int), int fixed, bool across) {
    std::vector<double> cov(n, 0.0);
    std::vector<double> s(length);
    double peak = 0;
    for (int p = 0; p < length; ++p) {
        const double v = across ? value(start + p, fixed) : value(fixed, start + p);
        s[p] = 2 * v - 1;
        peak = std::fmax(peak, std::fabs(s[p]));
    }
    if (peak == 0) return cov;
    for (int p = 0; p < length; ++p) {
        const double u = (p + 0.5) / scale;
        int c = static_cast<int>(u);
        if (c >= n) c = n - 1;
        const double sign = ((c & 1) == 0) == whitefirst ? 1.0 : -1.0;
        double w = (1 + sign * s[p] / peak) / 2;
        w = std::fmin(1.0, std::fmax(0.0, w));
        const int other = u - c < 0.5 ? c - 1 : c + 1;
        cov[c] += w;
        if (other >= 0 && other < n) cov[other] += 1 - w;
    }
    return cov;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const double expected = std::atof(argv[2]), tolerance = std::atof(argv[3]);
    const bool exact = argc > 4 && std::strcmp(argv[4], "exact") == 0;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) return 2;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 2;
    shotw = static_cast<int>(image.width);
    shoth = static_cast<int>(image.height);
    const picturefit fit = fitpicture(640, 480, shotw, shoth);
    const double sx = fit.dest.w / 640.0, sy = fit.dest.h / 480.0;
    double worst = expected;
    int impure = 0;
    // Across: one pixel row through the middle of each cell row; down: one
    // pixel column through the middle of each cell column. Cell (x, y) is
    // white when x + y is odd. The first and last cells lack a neighbour.
    for (int cy = 0; cy < 480; ++cy) {
        const int row = fit.dest.y + static_cast<int>((cy + 0.5) * sy);
        const auto cov = line(640, fit.dest.x, fit.dest.w, sx, (cy & 1) == 1, white, row, true);
        for (int c = 1; c < 639; ++c)
            if (std::fabs(cov[c] - expected) > std::fabs(worst - expected)) worst = cov[c];
    }
    for (int cx = 0; cx < 640; ++cx) {
        const int col = fit.dest.x + static_cast<int>((cx + 0.5) * sx);
        const auto cov = line(480, fit.dest.y, fit.dest.h, sy, (cx & 1) == 1, white, col, false);
        for (int c = 1; c < 479; ++c)
            if (std::fabs(cov[c] - expected) > std::fabs(worst - expected)) worst = cov[c];
    }
    if (exact)
        for (int y = fit.dest.y; y < fit.dest.y + fit.dest.h; ++y)
            for (int x = fit.dest.x; x < fit.dest.x + fit.dest.w; ++x) {
                const double v = white(x, y);
                impure += v != 0.0 && v != 1.0;
            }
    std::printf("picture %dx%d at %d,%d; coverage furthest from %.2f: %.3f; blended pixels: %d\n",
                fit.dest.w, fit.dest.h, fit.dest.x, fit.dest.y, expected, worst, impure);
    return std::fabs(worst - expected) <= tolerance && impure == 0 ? 0 : 1;
}
