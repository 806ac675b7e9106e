// The SDL2 display: the screen memory shown full screen in a real window.
//
// How a frame is made, step by step:
//   1. The graphics layer holds the screen as one 8-bit palette index per
//      pixel (640 x 480 in the program's mode) and the palette as 256 entries
//      of 6-bit red, green and blue.
//   2. SDL2 cannot show a palettised texture, so each frame first turns the
//      palette into a 256-entry table of 32-bit ARGB colours (6-bit v becomes
//      8-bit (v * 255 + 31) / 63) ...
//   3. ... and runs the screen memory (strips of 8 rows, see graph.h) through
//      that table into a streaming texture of the mode's size (about a
//      millisecond per frame).
//   4. The renderer scales the texture to the window with its logical size
//      set to the mode: nearest-pixel filtering keeps pixels sharp and square,
//      and black bars fill what the 4:3 picture leaves of a wider or taller
//      screen.
// The window covers the desktop at its own resolution (no video mode change,
// so the desktop is as it was afterwards), with the mouse pointer hidden.
//
// Pacing: nothing here ever waits for the screen. A timer has putpixel poll
// the display about 60 times a second (graph.h), and bioskey(1) polls it once
// per generation; a poll looks at the clock and, when a sixtieth of a second
// has passed since the last frame, shows a frame of whatever the memory holds
// at that moment (also in the middle of a generation) and reads window
// events. Vsync is off, so a present returns at once.
//
// Keys: a key press (not a repeat, not a modifier alone) is a keystroke.
// Closing the window, and SIGINT or SIGTERM, which SDL turns into a quit
// event, are one too, so the run ends through the program's own shutdown.
//
// No window can be had when SDL finds no display server: it then falls back
// silently to its offscreen or dummy video driver, which we take as "no
// display" unless the user chose that driver with SDL_VIDEODRIVER.
#include "platform/sdldisplay.h"

#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int modewidth = 0, modeheight = 0;
Uint64 lastframe = 0;
Uint64 frameticks = 1;

void fail(const char* what) {
    std::fprintf(stderr, "chromasweep: %s: %s\n", what, SDL_GetError());
}

void release() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_Quit();
}

bool fallbackdriver() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (current == nullptr) return true;
    if (std::strcmp(current, "offscreen") != 0 && std::strcmp(current, "dummy") != 0) return false;
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return chosen == nullptr || std::strstr(chosen, current) == nullptr;
}

bool modifieronly(SDL_Scancode s) {
    return (s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI) || s == SDL_SCANCODE_CAPSLOCK ||
           s == SDL_SCANCODE_NUMLOCKCLEAR || s == SDL_SCANCODE_SCROLLLOCK || s == SDL_SCANCODE_MODE;
}

void handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
        if (e.key.repeat || modifieronly(e.key.keysym.scancode)) return;
        if (e.key.keysym.sym > 0 && e.key.keysym.sym < 256)
            pushkey(e.key.keysym.sym);
        else
            pushkey(0x100 + e.key.keysym.scancode);
        return;
    case SDL_QUIT:
        pushkey(27);
        return;
    default:
        return;
    }
}

void present() {
    Uint32 lut[256];
    const rgb6* p = graphpalette();
    for (int i = 0; i < 256; ++i)
        lut[i] = 0xff000000u | Uint32(intensity8(p[i].r)) << 16 | Uint32(intensity8(p[i].g)) << 8 |
                 intensity8(p[i].b);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        // Screen memory comes in strips of 8 rows, each column's 8 pixels together.
        for (int y0 = 0; y0 < modeheight; y0 += 8) {
            Uint32* rows[8];
            for (int k = 0; k < 8; ++k)
                rows[k] = reinterpret_cast<Uint32*>(static_cast<char*>(pixels) + (y0 + k) * pitch);
            const auto* src =
                reinterpret_cast<const std::uint8_t*>(graph::video + graph::screenoffset(0, y0));
            for (int x = 0; x < modewidth; ++x, src += 8)
                for (int k = 0; k < 8; ++k) rows[k][x] = lut[src[k]];
        }
        SDL_UnlockTexture(texture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

int sdlopen(int width, int height) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail("no display");
        return -1;
    }
    if (fallbackdriver()) {
        std::fprintf(stderr, "chromasweep: no display server to open a window on\n");
        SDL_Quit();
        return -1;
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        fail("no desktop size");
        release();
        return -1;
    }
    window =
        SDL_CreateWindow("chromasweep", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w,
                         desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (window == nullptr) {
        fail("no window");
        release();
        return -1;
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        fail("no renderer");
        release();
        return -1;
    }
    SDL_RenderSetLogicalSize(renderer, width, height);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (texture == nullptr) {
        fail("no texture");
        release();
        return -1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    modewidth = width;
    modeheight = height;
    frameticks = SDL_GetPerformanceFrequency() / 60;
    lastframe = SDL_GetPerformanceCounter() - frameticks; // the first poll shows a frame
    return 0;
}

void sdlpoll() {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now - lastframe < frameticks) return;
    lastframe = now;
    present();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

int sdlwait() {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 1000 / 60)) handle(e);
    return 0;
}

void sdlclose() {
    release();
}

} // namespace

const display sdldisplay = {true, sdlopen, sdlpoll, sdlwait, sdlclose, terminalkey};
