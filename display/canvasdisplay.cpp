// The canvas display. The program runs in a Web Worker; the page's main
// thread owns the canvas. How a frame is made:
//   1. At each animation frame the page asks the worker for a picture for
//      its canvas's size. The worker answers at the program's next give-way
//      (the key test): canvasfit() places the picture, canvasscreen() and
//      canvascolours() give a copy of screen memory and the palette as 256
//      RGBA colours (intensity8, picture.h), sent to the
//      page as transferred buffers.
//   2. The page runs the screen through the colours into an ImageData on a
//      small canvas of the mode's size. The picture's place on the page,
//      in the viewport's device pixels (devicePixelRatio, fractional ones
//      too), is the window's (picture.h): the largest 4:3 rectangle, black
//      bars (the page's own black).
//   3. The page's canvas is the picture alone: the small canvas enlarged by
//      the largest integer factor that fits with nearest-pixel sampling,
//      placed at the rectangle, where the browser's compositor draws it
//      with smoothing ("sharp bilinear": every cell the same size, only its
//      edge pixels blended); at an exact factor it is the rectangle's size,
//      shown 1:1.
// At most one picture is asked for at a time, none while the page is hidden.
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
    std::vector<std::uint8_t> screen; // a copy of screen memory, row by row
    std::uint32_t colours[256];       // the palette as shown
    int fit[6] = {0, 0, 0, 0, 1, 0};
};
canvasstate canvas;

// Starts the page's frame callbacks for a width x height picture.
EM_JS(void, startframes, (int width, int height),
      { Module.chromasweepStartFrames(width, height); });
EM_JS(void, stopframes, (), { Module.chromasweepStopFrames(); });
EM_JS(void, presentnow, (), { Module.chromasweepPresent(); });
// Gives way: resolves after the browser ran its tasks (a message through a
// channel: no 4 ms timer clamp), later while the page is hidden.
EM_ASYNC_JS(void, giveway, (), { await Module.chromasweepYield(); });

int canvasopen(int width, int height) {
    canvas.width = width;
    canvas.height = height;
    canvas.screen.assign(static_cast<std::size_t>(width) * height, 0);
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

// Step 1, asked for at a give-way: a copy of screen memory (one palette
// index a pixel, row by row) and the palette as 256 colours, bytes R, G, B, A
// in this little-endian memory; the page's thread runs the one through the
// other into its ImageData. Each returns where it is.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* canvasscreen() {
    copyscreen(canvas.screen.data());
    return canvas.screen.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t* canvascolours() {
    colourwords(canvas.colours, ABGR8888);
    return canvas.colours;
}

// Step 2 for a canvas of outw x outh device pixels: x, y, w, h, factor,
// exact (1 or 0), six ints.
extern "C" EMSCRIPTEN_KEEPALIVE int* canvasfit(int outw, int outh) {
    const picturefit f = fitpicture(canvas.width, canvas.height, outw, outh);
    canvas.fit[0] = f.dest.x, canvas.fit[1] = f.dest.y, canvas.fit[2] = f.dest.w,
    canvas.fit[3] = f.dest.h;
    canvas.fit[4] = f.factor, canvas.fit[5] = f.exact ? 1 : 0;
    return canvas.fit;
}
