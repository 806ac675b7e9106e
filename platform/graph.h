// Our stand-in for the graphics library and its SVGA256 256-colour driver.
//
// The layer owns the screen memory (one palette index per pixel, row by row)
// and the 256-entry palette of 6-bit intensities, exactly as a 256-colour
// adapter would. A display (platform/display.h) shows that memory through the
// palette from time to time; the program never waits for it.
//
// Error codes follow the graphics library's numbering; grapherrormsg() turns
// them into text.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

enum graphics_errors {
    grOk = 0,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidVersion = -18,
};

enum { DETECT = 0 };

// Driver table: 10 entries, the first 6 built in (numbered 1 to 6).
enum { MAXDRIVERS = 10, BUILTINDRIVERS = 6 };
// Font table: 10 entries; the bitmap font is built in, stroked fonts are registered.
enum { MAXFONTS = 10, BUILTINFONTS = 1 };

// Enters a driver by name with an optional detection function (a mode number,
// or a negative value to decline). Returns the driver's number, or grError
// when the table is full. Entering a name twice updates the entry.
int installuserdriver(const char* name, int (*detect)());

// Hands a driver image linked into the program to the library, so initgraph
// reads no file for it. Returns the driver number (0 or more), grInvalidDriver
// when the image lacks the "pk" signature, grInvalidVersion for an unsupported
// version, grError while graphics is active or when no entered driver bears
// the image's internal name.
int registerfarbgidriver(const void* image);

// Hands a stroked font image to the library. Returns the font number (0 or
// more), grInvalidFont for a bad image, grError when the font table is full.
int registerfarbgifont(const void* image);

// Enters graphics mode. *driver 0 asks the entered drivers' detection
// functions in table order. On success *driver is 0 or more, *mode the mode,
// the screen is cleared to entry 0 and the palette is the default one. On
// failure *driver holds the negative error code. A display that cannot show
// the mode ends the program (see the SVGA256 driver).
void initgraph(int* driver, int* mode, const char* path);

// The text for an error code, in a buffer that the next call overwrites.
const char* grapherrormsg(int code);

// Sets palette entry (low 8 bits) to 6-bit intensities (low 6 bits of each).
void setrgbpalette(int entry, int red, int green, int blue);

// Leaves graphics mode and frees the library's memory; does nothing when
// graphics is not active.
void closegraph();

int getmaxx();
int getmaxy();

// --- screen memory ------------------------------------------------------------
//
// The display reads screen and palette memory by itself, from its own thread,
// as a monitor scans video memory (see sdldisplay.cpp). Every store the
// program makes into them is therefore a relaxed atomic byte store (a plain
// byte move on x86-64), and the display's reads are relaxed atomic loads: no
// lock, no waiting, no data race. putpixel is a bounds check and such a store.

namespace graph {
// A palette index in video memory: char8_t, an 8-bit type that, unlike the
// character types, cannot alias the program's other data, so that a loop of
// putpixel calls keeps its own values in registers.
using index8 = char8_t;
// Video memory is a fixed region, as on the adapter, with room for the
// largest mode, one row after another. A row takes one cache line more than
// the widest mode: with rows exactly 1 KB apart, drawing down a column would
// send every fourth row to the same set of the level-1 cache.
enum { VIDEOWIDTH = 1024, VIDEOHEIGHT = 768, ROWBYTES = VIDEOWIDTH + 64 };
extern index8 video[ROWBYTES * VIDEOHEIGHT];
// (from unsigned coordinates, in 64 bits: a loop of putpixel calls then
// needs no sign extension per pixel)
inline std::size_t screenoffset(std::uint32_t x, std::uint32_t y) {
    return std::size_t(y) * ROWBYTES + x;
}
// The relaxed atomic byte store and load of screen and palette memory.
// (A library without std::atomic_ref, as in the web build, gets the
// compiler's own atomic built-ins, which are what atomic_ref is made of.)
template <class Byte> inline void store(Byte& at, int value) {
#if defined(__cpp_lib_atomic_ref)
    std::atomic_ref<Byte>(at).store(static_cast<Byte>(value), std::memory_order_relaxed);
#else
    __atomic_store_n(&at, static_cast<Byte>(value), __ATOMIC_RELAXED);
#endif
}
template <class Byte> inline std::uint8_t load(const Byte& at) {
#if defined(__cpp_lib_atomic_ref)
    return static_cast<std::uint8_t>(
        std::atomic_ref<Byte>(const_cast<Byte&>(at)).load(std::memory_order_relaxed));
#else
    return static_cast<std::uint8_t>(__atomic_load_n(&at, __ATOMIC_RELAXED));
#endif
}
// A pixel's store: the relaxed atomic byte store above. GCC treats every
// atomic store as one that may change any memory, so a loop of putpixel
// calls would load the clip again after each pixel; on x86-64 the same
// single byte move is written out, telling the compiler that it changes that
// byte only. (ThreadSanitizer builds keep the atomic store, which it checks.)
inline void storepixel(index8& at, int colour) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
    asm("movb %b1, %0" : "=m"(at) : "q"(colour));
#else
    store(at, colour);
#endif
}
extern int width;
extern int height;
// What putpixel clips to: the width in the low 32 bits, the height in the
// high ones. While a test counts putpixel calls it is 0, which sends every
// call to the counting path.
extern std::uint64_t clip;
inline std::uint64_t cliprect() {
    return std::uint64_t(unsigned(height)) << 32 | unsigned(width);
}
// Counting: on while a test counts putpixel calls (graphics active), and the
// count. (A long long: a store to it cannot change the clip, so a loop of
// putpixel calls keeps the clip in registers.)
extern bool counting;
extern long long drawcount;
} // namespace graph

// Sets one pixel to a palette entry (low 8 bits); points outside the screen
// are dropped.
inline void putpixel(int x, int y, int colour) {
    const std::uint64_t clip = graph::clip;
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    // Inside is the path to lay out straight.
    if (__builtin_expect(ux < static_cast<std::uint32_t>(clip) &&
                             uy < static_cast<std::uint32_t>(clip >> 32),
                         1)) {
        graph::storepixel(graph::video[graph::screenoffset(ux, uy)], colour);
    } else if (__builtin_expect(graph::counting, 0)) {
        ++graph::drawcount;
        if (ux < static_cast<std::uint32_t>(graph::width) &&
            uy < static_cast<std::uint32_t>(graph::height))
            graph::storepixel(graph::video[graph::screenoffset(ux, uy)], colour);
    }
}

// Whether every point of the rectangle from (x0, y0) to (x1, y1) (x0 <= x1,
// y0 <= y1) is one putpixel would store straight, unclipped and uncounted:
// then putpixelinside() may store each of them with the clip decided once.
inline bool insideclip(int x0, int y0, int x1, int y1) {
    const std::uint64_t clip = graph::clip;
    return x0 >= 0 && y0 >= 0 &&
           static_cast<std::uint32_t>(x1) < static_cast<std::uint32_t>(clip) &&
           static_cast<std::uint32_t>(y1) < static_cast<std::uint32_t>(clip >> 32);
}
// putpixel for a point insideclip() has said is inside: the same store.
inline void putpixelinside(int x, int y, int colour) {
    graph::storepixel(graph::video[graph::screenoffset(static_cast<std::uint32_t>(x),
                                                       static_cast<std::uint32_t>(y))],
                      colour);
}

// putpixel for each of the n points from (x, y) to (x + n - 1, y), a span
// insideclip() has said is inside, in colours[0] to colours[n - 1]: the same
// stores, in no particular order, made as one copy. Each byte is written
// once, whole, so a display reading the row meanwhile sees each pixel old or
// new, as with putpixel. (On x86-64 a string move the compiler does not see
// into, as storepixel's byte move; ThreadSanitizer builds keep the atomic
// stores, which it checks. The web build has no second thread to race with.)
inline void putspaninside(int x, int y, const std::uint8_t* colours, int n) {
    graph::index8* at = &graph::video[graph::screenoffset(static_cast<std::uint32_t>(x),
                                                          static_cast<std::uint32_t>(y))];
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
    auto count = static_cast<std::size_t>(n);
    asm volatile("rep movsb" : "+D"(at), "+S"(colours), "+c"(count) : : "memory");
#elif defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    __builtin_memcpy(at, colours, static_cast<std::size_t>(n));
#else
    for (int i = 0; i < n; ++i) graph::store(at[i], colours[i]);
#endif
}

// --- for tests (graph.cpp) ----------------------------------------------------

// While on, every putpixel is counted (on the slow path); the count starts
// again at 0 when counting is turned on and at initgraph.
void countputpixels(bool on);
long long putpixelcalls();
// While on, the library's allocations at initgraph fail.
void graphsimulatelowmemory(bool on);
// Leaves graphics mode and empties the driver and font tables.
void graphreset();
