// The canvas display. How a frame is made, in the browser's animation-frame
// callback (JavaScript below, calling back into this file):
//   1. canvasframe() turns the palette into 256 RGBA colours (6-bit v becomes
//      8-bit (v * 255 + 31) / 63) and runs the screen memory through them
//      into an RGBA buffer of the mode's size, which becomes an ImageData on a small
//      canvas of the mode's size.
//   2. The picture's place on the page's canvas, which has the viewport's
//      size in device pixels (devicePixelRatio, fractional ones too), is the
//      window's (picture.h): the largest 4:3 rectangle, black bars.
//   3. The small canvas is enlarged by the largest integer factor that fits
//      with nearest-pixel sampling onto a second canvas, which is drawn to
//      the rectangle with smoothing ("sharp bilinear": every cell the same
//      size, only its edge pixels blended); at an exact factor it is drawn
//      1:1.
// At most one frame per animation frame, and none while nothing changed the
// picture's place and the program has not run since (a paused, hidden page).
#include "display/canvasdisplay.h"

#include "display/picture.h"
#include "platform/graph.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

namespace {

// Everything the display keeps: the mode, the RGBA frame, and the picture's
// place as last fitted (x, y, w, h, factor, exact).
struct canvasstate {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgba; // a colour a pixel, row by row
    int fit[6] = {0, 0, 0, 0, 1, 0};
};
canvasstate c;

// Starts the page's frame callbacks for a width x height picture.
EM_JS(void, startframes, (int width, int height),
      { Module.chromasweepStartFrames(width, height); });
EM_JS(void, stopframes, (), { Module.chromasweepStopFrames(); });
EM_JS(void, presentnow, (), { Module.chromasweepPresent(); });
// Gives way: resolves after the browser ran its tasks (a message through a
// channel: no 4 ms timer clamp), later while the page is hidden.
EM_ASYNC_JS(void, giveway, (), { await Module.chromasweepYield(); });

int canvasopen(int width, int height) {
    c.width = width;
    c.height = height;
    c.rgba.assign(static_cast<std::size_t>(width) * height, 0);
    startframes(width, height);
    return 0;
}

void canvasclose() {
    stopframes();
}

int canvastextkey() {
    return -1; // no text console: the page's keys go to the queue
}

} // namespace

const display canvasdisplay = {true, canvasopen, canvasclose, canvastextkey};

// Giving way costs a trip through the browser's task queue, which is slow
// beside a generation: it is done when the last one is SLICE ms ago, often
// enough for a frame at every animation frame and for keys to end the run
// at once, and rare enough that the automaton keeps the thread.
void canvasyield() {
    constexpr double SLICE = 8;
    static double last = 0;
    const double now = emscripten_get_now();
    if (now - last < SLICE) return;
    giveway();
    last = emscripten_get_now();
}

void canvaspresent() {
    presentnow();
}

// Called by the page's frame callback: step 1, the RGBA frame of what
// screen and palette memory hold now. Returns where it is.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* canvasframe() {
    std::uint32_t lut[256]; // bytes R, G, B, A in this little-endian memory
    colourwords(lut, ABGR8888);
    std::uint32_t* out = c.rgba.data();
    for (int y = 0; y < c.height; ++y) {
        const graph::index8* src = graph::video + graph::screenoffset(0, y);
        for (int x = 0; x < c.width; ++x) *out++ = lut[graph::load(src[x])];
    }
    return reinterpret_cast<std::uint8_t*>(c.rgba.data());
}

// Step 2 for a canvas of outw x outh device pixels: x, y, w, h, factor,
// exact (1 or 0), six ints.
extern "C" EMSCRIPTEN_KEEPALIVE int* canvasfit(int outw, int outh) {
    const picturefit f = fitpicture(c.width, c.height, outw, outh);
    c.fit[0] = f.dest.x, c.fit[1] = f.dest.y, c.fit[2] = f.dest.w, c.fit[3] = f.dest.h;
    c.fit[4] = f.factor, c.fit[5] = f.exact ? 1 : 0;
    return c.fit;
}
