// What shows the screen memory and where keystrokes come from.
//
// The graphics layer (graph.h) keeps the screen memory and the palette; a
// display only looks at them. Two displays exist: the SDL2 window
// (sdldisplay.h), used by the program, and the memory display (memdisplay.h),
// used by the tests and the headless tool. One is chosen before initgraph.
#pragma once

#include <cstdint>

struct display {
    // Whether the display shows frames while graphics is active; if so, a
    // timer has putpixel poll it about 60 times a second.
    bool wantsframes;
    // Opens a width x height picture. 0 on success; otherwise the display can
    // show no such mode (the driver then ends the program).
    int (*open)(int width, int height);
    // Shows the screen memory through the palette if a frame is due and reads
    // waiting events into the keystroke queue. Never waits.
    void (*poll)();
    // Waits until an event arrives (a keystroke, a close request) while
    // graphics is active. Non-zero when no event can ever come.
    int (*wait)();
    void (*close)();
    // Reads one key from the text console without echo, or -1 at end of input.
    int (*textkey)();
};

void selectdisplay(const display* d);
const display* currentdisplay();

// The palette as the display shows it, 6-bit intensities per channel.
struct rgb6 {
    std::uint8_t r, g, b;
};
const rgb6* graphpalette(); // 256 entries
bool graphactive();
// The screen memory while graphics is active: one pixel, a copy of the whole
// screen row by row (width x height bytes), every pixel set to one entry.
std::uint8_t screenpixel(int x, int y);
void copyscreen(std::uint8_t* out);
void fillscreen(std::uint8_t value);

// 6-bit intensity to 8-bit: (v * 255 + 31) / 63.
inline std::uint8_t intensity8(std::uint8_t v6) {
    return static_cast<std::uint8_t>((v6 * 255 + 31) / 63);
}
