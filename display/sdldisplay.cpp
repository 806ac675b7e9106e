// The SDL2 display: the screen memory shown full screen in a real window.
//
// It plays the monitor: a thread of its own scans screen memory through the
// palette about 60 times a second and never makes the program wait. The
// program's thread only stores bytes into screen and palette memory
// (relaxed atomic byte stores, see graph.h) and takes keystrokes from the
// queue (keyboard.cpp).
//
// How a frame is made, step by step, all on the display thread:
//   1. The graphics layer holds the screen as one 8-bit palette index per
//      pixel (640 x 480 in the program's mode, row by row, see
//      graph.h) and the palette as 256 entries of 6-bit red, green and blue.
//   2. SDL2 cannot show a palettised texture, so each frame first turns the
//      palette into a 256-entry table of 32-bit colours (6-bit v becomes
//      8-bit as intensity8 makes it, picture.h) in the texture's own byte order: ABGR8888
//      (bytes R, G, B, A: GL_RGBA, which the GL driver takes as it is) with
//      the OpenGL renderer, ARGB8888 with the software one, whose surfaces
//      are in that order. Every SDL renderer lists ARGB8888 first, which
//      does not tell what suits the driver: with ARGB8888 Mesa swaps red and
//      blue of every texel on upload ...
//   3. ... and runs the screen memory through that table into a streaming
//      texture, each pixel enlarged by the largest integer factor that fits
//      the screen (2 at 1920 x 1080, 4 at 3840 x 2160): nearest-pixel, done
//      here on the CPU, which is cheaper than a second GPU pass where the GL
//      is software. Whatever memory holds at that moment is shown, also in
//      the middle of a generation, as on the adapter.
//   4. Scaling ("sharp bilinear", picture.h): the largest 4:3 rectangle
//      that fits the drawable (real pixels, also on a scaled desktop), black
//      bars around it. The enlarged texture is drawn to the rectangle with
//      linear filtering, so every cell is the same size and only its edge
//      pixels blend. At an integer scale it is drawn 1:1 with nearest-pixel
//      sampling: plain nearest-pixel.
//   5. Present, with vsync where the driver offers it (no tearing; it paces
//      only this thread). Presents are capped at 60 a second on a fixed
//      steady-clock schedule, not from the time the last one finished.
//      Nothing is presented while the window is minimised or hidden.
//
// Between frames the thread reads window events: a key press (not a repeat,
// not a modifier alone) becomes a keystroke; closing the window becomes ESC,
// so the run ends through the program's own shutdown, and so does the
// window's being destroyed by another client (its DestroyNotify, or an X
// error about it): nothing more is drawn then. In the screensaver's way
// (sdlsaver()) a click and the pointer's moving are keystrokes too, and the
// compositor may go idle. SIGINT, SIGTERM and SIGHUP
// are the program's (window/main.cpp installs stopsignals.cpp's handling,
// which also ends a process whose shutdown hangs on a display server that
// no longer answers).
//
// The thread runs at a lower scheduling priority (and so do the threads the
// GL library starts from it), so on a small machine the automaton comes first.
//
// The window goes to a Wayland compositor where one can take it (wayland.h
// decides, before SDL starts), else to X11; SDL_VIDEODRIVER, set by the user,
// decides instead. Where SDL's Wayland driver fails to start, X11 is tried,
// said once. The window's app id (and X class) is the program's name.
//
// The window opens full screen (at the desktop's own resolution, no mode
// change) on the monitor under the mouse pointer (on Wayland, where the
// compositor puts it: a client cannot know where the pointer is), with the
// pointer hidden and the compositor left on. It is made once, of the kind the renderer needs
// (an OpenGL window for the OpenGL renderer): else SDL would destroy it and
// map a second one when the renderer starts, a visible flash. On X11 it is
// unmapped before SDL destroys it: leaving full screen while mapped makes SDL
// wait up to 100 ms for a window manager to resize it, which with no window
// manager never happens. No window can be had when SDL finds no display
// server: it then falls back silently to its offscreen or dummy video driver,
// which we take as "no display" unless the user chose that driver with
// SDL_VIDEODRIVER. Our own X error and I/O error handlers survive the
// display: a lost connection (the server gone, the window killed) ends the
// program with status 1 and one line, the terminal put back; a GL driver
// that fails while the renderer starts gives SDL's software renderer.
#include "display/sdldisplay.h"

#include "display/picture.h"
#include "display/sdltext.h"
#include "display/wayland.h"
#include "display/windowrequests.h"
#include "display/windowthread.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/progname.h"
#include "platform/screen.h"
#include "platform/terminal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Everything the display keeps. The SDL objects and the layout belong to the
// display thread alone; the rest is how the two threads meet.
struct sdlstate {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;            // factor times the mode's size, streaming
    Uint32 format = SDL_PIXELFORMAT_ARGB8888; // its pixels' order
    int factor = 0;                           // the integer enlargement it holds
    int maxfactor = 1 << 16;                  // lowered to 1 when a larger texture cannot be had
    int modewidth = 0, modeheight = 0;

    // Calm showing: the picture handed over (screen and palette memory as
    // they were at a generation's end), and whether it is new.
    std::atomic<bool> calm{false};
    // The screensaver's way (sdlsaver()): idle allowed, the pointer ends it.
    bool saver = false;
    bool windowed = false; // a window of its own size instead of full screen (now)
    bool pointerseen = false;
    int pointerx = 0, pointery = 0; // where the pointer was first seen
    heldpicture held;               // the calm showing's picture

    windowthread thread;
};
sdlstate sdl;

// One line on stderr with SDL's reason.
void fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", programname(), what, SDL_GetError());
}

// X errors: Xlib's own handler would print several lines and call exit()
// from the display thread while the program's thread waits for it (a hang
// at exit). Ours counts them and says the first in one line; while the
// window and renderer are made they are only counted (a GL driver that
// fails there is answered by the software renderer, which says so, and
// any other failure there has its own line).
std::atomic<int> xerrors{0};
std::atomic<bool> quietx{false};
std::atomic<unsigned long> xwindow{0}; // the window's X id, once made
std::atomic<bool> windowgone{false};   // another client destroyed it
int onxerror(Display* x, XErrorEvent* e) {
    // Once the window is made, an error about it (BadWindow, BadDrawable,
    // GLX's GLXBadDrawable from a swap) means that another client destroyed
    // it: not a fault of ours, and the run ends as on a close.
    const unsigned long own = xwindow.load();
    if (own != 0 && e->resourceid == own) {
        windowgone.store(true);
        return 0;
    }
    if (xerrors.fetch_add(1) == 0 && !quietx.load() && !windowgone.load()) {
        char text[128];
        XGetErrorText(x, e->error_code, text, sizeof text);
        std::fprintf(stderr, "%s: X error: %s\n", programname(), text);
    }
    return 0;
}

// The display connection is gone (the server or compositor ended, or the
// window was killed): nothing more can be shown or cleaned up on it. The
// terminal is put back and the program ends at once with status 1 (the
// saver quietly, with 0, as its X display does: its host is gone).
[[noreturn]] void connectionlost() {
    if (sdl.saver) _exit(0);
    static const char line[] = ": display connection lost\n";
    const char* name = programname();
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, name, std::strlen(name));
    n = write(STDERR_FILENO, line, sizeof line - 1);
    restoreterminal();
    _exit(1);
}
int onxioerror(Display*) {
    connectionlost();
}

// Whether the window's Wayland connection has failed (SDL then reports a
// quit, as if the window were closed).
bool waylandfailed() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(sdl.window, &info) && info.subsystem == SDL_SYSWM_WAYLAND &&
           wl_display_get_error(info.info.wl.display) != 0;
}

// On X11, takes the window off the screen at once, so that SDL's own
// hiding finds it unmapped and does not wait for a window manager.
void unmapnow() {
    if (windowgone.load()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XUnmapWindow(info.info.x11.display, info.info.x11.window);
    XSync(info.info.x11.display, False);
}

// Destroys what was made, in reverse order, and leaves SDL.
void release() {
    closeoverlay();
    if (sdl.screen) SDL_DestroyTexture(sdl.screen);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) {
        unmapnow();
        SDL_DestroyWindow(sdl.window);
    }
    sdl.screen = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    sdl.factor = 0;
    SDL_Quit();
}

// Whether SDL fell back to a video driver that shows nothing.
bool fallbackdriver() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (current == nullptr) return true;
    if (std::strcmp(current, "offscreen") != 0 && std::strcmp(current, "dummy") != 0) return false;
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen == nullptr || std::strstr(chosen, current) == nullptr;
}

} // namespace

int keyofsdl(int sym, int scancode) {
    const auto s = static_cast<SDL_Scancode>(scancode);
    if ((s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI) || s == SDL_SCANCODE_CAPSLOCK ||
        s == SDL_SCANCODE_NUMLOCKCLEAR || s == SDL_SCANCODE_SCROLLLOCK || s == SDL_SCANCODE_MODE)
        return 0; // a modifier alone
    static const struct {
        SDL_Scancode scancode;
        int code;
    } named[] = {{SDL_SCANCODE_UP, KEYUP},         {SDL_SCANCODE_DOWN, KEYDOWN},
                 {SDL_SCANCODE_LEFT, KEYLEFT},     {SDL_SCANCODE_RIGHT, KEYRIGHT},
                 {SDL_SCANCODE_HOME, KEYHOME},     {SDL_SCANCODE_END, KEYEND},
                 {SDL_SCANCODE_PAGEUP, KEYPAGEUP}, {SDL_SCANCODE_PAGEDOWN, KEYPAGEDOWN},
                 {SDL_SCANCODE_INSERT, KEYINSERT}, {SDL_SCANCODE_DELETE, KEYDELETE},
                 {SDL_SCANCODE_KP_ENTER, KEYENTER}};
    for (const auto& k : named)
        if (s == k.scancode) return k.code;
    if (sym > 0 && sym < 256) return sym; // a character (Delete's 127 is named above)
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return KEYF1 + (s - SDL_SCANCODE_F1);
    return KEYOTHER;
}

namespace {

// How far the pointer may move before it ends the saver, in pixels.
constexpr int POINTERSLACK = 8;

// Turns a window event into a keystroke where it is one.
void handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN: {
        if (e.key.repeat) return;
        const int code = keyofsdl(e.key.keysym.sym, e.key.keysym.scancode);
        if (code != 0) pushkey(code);
        return;
    }
    case SDL_QUIT:
        if (waylandfailed()) connectionlost();
        pushkey(27);
        return;
    case SDL_MOUSEBUTTONDOWN:
        if (sdl.saver) pushkey(27);
        return;
    case SDL_MOUSEMOTION: {
        // The saver ends when the pointer moves more than a few pixels from
        // where it was first seen (a jolt of the desk does not end it).
        if (!sdl.saver) return;
        if (!sdl.pointerseen) {
            sdl.pointerseen = true;
            sdl.pointerx = e.motion.x;
            sdl.pointery = e.motion.y;
            return;
        }
        const int dx = e.motion.x - sdl.pointerx, dy = e.motion.y - sdl.pointery;
        if (dx * dx + dy * dy > POINTERSLACK * POINTERSLACK) pushkey(27);
        return;
    }
    case SDL_SYSWMEVENT:
        if (e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
            e.syswm.msg->msg.x11.event.type == DestroyNotify &&
            e.syswm.msg->msg.x11.event.xdestroywindow.window == xwindow.load())
            windowgone.store(true);
        return;
    default:
        return;
    }
}

// The monitor under the mouse pointer, or 0 when that cannot be told.
int pointermonitor() {
    enum { MAXMONITORS = 16 };
    screenrect rects[MAXMONITORS];
    int n = SDL_GetNumVideoDisplays();
    if (n <= 1) return 0;
    if (n > MAXMONITORS) n = MAXMONITORS;
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) != 0) return 0;
        rects[i] = {r.x, r.y, r.w, r.h};
    }
    int px = 0, py = 0;
    SDL_GetGlobalMouseState(&px, &py);
    return monitorunder(px, py, rects, n);
}

// The streaming texture at factor times the mode, made anew when the factor
// changes (the screen size did); false when it cannot be had.
bool screentexture(int factor) {
    if (sdl.screen != nullptr && sdl.factor == factor) return true;
    if (sdl.screen) SDL_DestroyTexture(sdl.screen);
    sdl.screen = SDL_CreateTexture(sdl.renderer, sdl.format, SDL_TEXTUREACCESS_STREAMING,
                                   sdl.modewidth * factor, sdl.modeheight * factor);
    sdl.factor = sdl.screen ? factor : 0;
    return sdl.screen != nullptr;
}

// Step 3: the picture whose pixel (x, y) pixel(x, y) gives, through lut,
// into the streaming texture, each pixel factor x factor times.
template <class Pixel> void fill(int factor, const std::uint32_t (&lut)[256], Pixel pixel) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl.screen, nullptr, &pixels, &pitch) != 0) return;
    auto row = [&](int ty) {
        return reinterpret_cast<Uint32*>(static_cast<char*>(pixels) + ty * pitch);
    };
    const std::size_t rowbytes = static_cast<std::size_t>(sdl.modewidth) * factor * sizeof(Uint32);
    for (int y = 0; y < sdl.modeheight; ++y) {
        Uint32* out = row(y * factor);
        if (factor == 1) {
            for (int x = 0; x < sdl.modewidth; ++x) out[x] = lut[pixel(x, y)];
        } else {
            for (int x = 0; x < sdl.modewidth; ++x) {
                const Uint32 c = lut[pixel(x, y)];
                for (int i = 0; i < factor; ++i) *out++ = c;
            }
            for (int j = 1; j < factor; ++j)
                std::memcpy(row(y * factor + j), row(y * factor), rowbytes);
        }
    }
    SDL_UnlockTexture(sdl.screen);
}

// Steps 2 and 3: screen memory (or, calm, the picture handed over) through
// its palette into the streaming texture.
void convert(int factor) {
    std::uint32_t lut[256];
    const colourorder order = sdl.format == SDL_PIXELFORMAT_ABGR8888 ? ABGR8888 : ARGB8888;
    if (sdl.calm.load()) {
        // The picture handed over, through its own palette.
        std::lock_guard<std::mutex> hold(sdl.held.lock);
        sdl.held.fresh = false;
        if (sdl.held.cells.empty()) return;
        colourwords(sdl.held.palette, lut, order);
        const std::uint8_t* held = sdl.held.cells.data();
        const int width = sdl.modewidth;
        fill(factor, lut, [=](int x, int y) { return held[y * width + x]; });
        return;
    }
    colourwords(lut, order);
    fill(factor, lut,
         [](int x, int y) { return graph::load(graph::video[graph::screenoffset(x, y)]); });
}

// Steps 2 to 5: one frame, with what the program asked for over it.
void present(const windowasked& asked) {
    int outw = 0, outh = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &outw, &outh);
    const picturefit fit = fitpicture(sdl.modewidth, sdl.modeheight, outw, outh);
    const int factor = fit.factor < sdl.maxfactor ? fit.factor : sdl.maxfactor;
    if (!screentexture(factor)) {
        if (factor == 1 || !screentexture(1)) return;
        fail("no enlarged texture, scaling smoothly from the mode's size");
        sdl.maxfactor = 1;
    }
    // At an exact scale the texture is shown 1:1; else smoothly scaled.
    const bool exact = fit.exact && sdl.factor == fit.factor;
    SDL_SetTextureScaleMode(sdl.screen, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    convert(sdl.factor);
    const SDL_Rect dest{fit.dest.x, fit.dest.y, fit.dest.w, fit.dest.h};
    // Black bars: only the strips the picture leaves (a full clear would
    // fill the whole screen once more, which software GL feels at 4K).
    screenrect bars[4];
    barsaround(fit.dest, outw, outh, bars);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    for (const screenrect& bar : bars) {
        const SDL_Rect r{bar.x, bar.y, bar.w, bar.h};
        if (r.w > 0 && r.h > 0) SDL_RenderFillRect(sdl.renderer, &r);
    }
    if (asked.cover) {
        SDL_RenderFillRect(sdl.renderer, &dest);
    } else {
        SDL_RenderCopy(sdl.renderer, sdl.screen, nullptr, &dest);
    }
    drawoverlay(sdl.renderer, outw, outh, {asked.top, asked.bottom, asked.panel});
    SDL_RenderPresent(sdl.renderer);
}

// The size of the window when it is one: 4:3, two thirds of the desktop's
// height.
void windowsize(const SDL_DisplayMode& desktop, int& wide, int& high) {
    high = desktop.h * 2 / 3 / 3 * 3;
    wide = high * 4 / 3;
}

// What the program asked for since the last frame: a new title, full
// screen or a window.
void takerequests(const windowasked& asked) {
    if (asked.retitle) SDL_SetWindowTitle(sdl.window, asked.title.c_str());
    for (int k = 0; k < asked.switches; ++k) {
        sdl.windowed = !sdl.windowed;
        const int monitor = SDL_GetWindowDisplayIndex(sdl.window);
        SDL_DisplayMode desktop;
        const bool known = SDL_GetDesktopDisplayMode(monitor < 0 ? 0 : monitor, &desktop) == 0;
        if (!sdl.windowed) {
            // The whole monitor, also where no window manager makes it so.
            SDL_SetWindowBordered(sdl.window, SDL_FALSE);
            SDL_Rect r{};
            if (known && SDL_GetDisplayBounds(monitor < 0 ? 0 : monitor, &r) == 0) {
                SDL_SetWindowPosition(sdl.window, r.x, r.y);
                SDL_SetWindowSize(sdl.window, r.w, r.h);
            }
            SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            SDL_ShowCursor(SDL_DISABLE);
            continue;
        }
        SDL_SetWindowFullscreen(sdl.window, 0);
        SDL_SetWindowBordered(sdl.window, SDL_TRUE);
        SDL_SetWindowResizable(sdl.window, SDL_TRUE);
        if (known) {
            int wide = 0, high = 0;
            windowsize(desktop, wide, high);
            SDL_SetWindowSize(sdl.window, wide, high);
            SDL_SetWindowPosition(sdl.window, SDL_WINDOWPOS_CENTERED_DISPLAY(monitor),
                                  SDL_WINDOWPOS_CENTERED_DISPLAY(monitor));
        }
        SDL_ShowCursor(SDL_ENABLE); // a window is moved and sized with it
    }
}

// The render driver to start: the one the user chose with SDL_RENDER_DRIVER
// (-1, SDL reads it), else OpenGL where SDL has it, else -1 (SDL's choice).
int renderdriver() {
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0)
            return i;
    }
    return -1;
}

// Whether the window must be an OpenGL one for that driver: the OpenGL and
// OpenGL ES renderers make SDL recreate any other window.
bool glwindow(int driver) {
    const char* name = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_RendererInfo info;
    if (driver >= 0 && SDL_GetRenderDriverInfo(driver, &info) == 0) name = info.name;
    return name != nullptr && std::strncmp(name, "opengl", 6) == 0;
}

// The texture's pixel order for the renderer made: ABGR8888 for OpenGL where
// it lists it (GL_RGBA, uploaded as it is), else ARGB8888.
Uint32 textureformat() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl.renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0)
        return SDL_PIXELFORMAT_ARGB8888;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == SDL_PIXELFORMAT_ABGR8888) return SDL_PIXELFORMAT_ABGR8888;
    return SDL_PIXELFORMAT_ARGB8888;
}

// Opens SDL, the window, the renderer and the texture; 0 or -1 (said why).
int openwindow() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the program has its own
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The saver lets the compositor or X server go idle while it shows;
    // the program keeps the screen awake, as a film does.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, sdl.saver ? "1" : "0");
    // Wayland's app id (the X11 class too): the program's name.
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", programname(), 0);
    setenv("SDL_VIDEO_X11_WMCLASS", programname(), 0);
    // Native Wayland where a compositor can take the window (SDL itself
    // would pick XWayland), else X11: SDL_VIDEODRIVER, set by the user,
    // decides instead. Without a compositor, asking libwayland would only
    // print its own complaint before we can say that there is no display.
    const char* wayland = waylanddriver();
    if (std::getenv("SDL_VIDEODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? wayland : "x11,kmsdrm");
    // Ours before SDL opens the display, and again after (SDL may set its own).
    quietx.store(true);
    XSetErrorHandler(onxerror);
    XSetIOErrorHandler(onxioerror);
    int started = SDL_Init(SDL_INIT_VIDEO);
    if (started != 0 && wayland != nullptr) {
        std::fprintf(stderr, "%s: SDL's Wayland driver cannot start (%s); using X11\n",
                     programname(), SDL_GetError());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        started = SDL_Init(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        fail("no display");
        return -1;
    }
    XSetErrorHandler(onxerror);
    XSetIOErrorHandler(onxioerror);
    if (fallbackdriver()) {
        std::fprintf(stderr, "%s: no display server to open a window on\n", programname());
        SDL_Quit();
        return -1;
    }
    const int monitor = pointermonitor();
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(monitor, &desktop) != 0) {
        fail("no desktop size");
        release();
        return -1;
    }
    const int driver = renderdriver();
    const bool gl = glwindow(driver);
    // Full screen, or a 4:3 window of two thirds of the desktop's height.
    int wide = desktop.w, high = desktop.h;
    if (sdl.windowed) windowsize(desktop, wide, high);
    const Uint32 kind =
        sdl.windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    const std::string title = takewindowasked().title;
    sdl.window = SDL_CreateWindow(title.empty() ? programname() : title.c_str(),
                                  SDL_WINDOWPOS_CENTERED_DISPLAY(monitor),
                                  SDL_WINDOWPOS_CENTERED_DISPLAY(monitor), wide, high,
                                  kind | SDL_WINDOW_ALLOW_HIGHDPI | (gl ? SDL_WINDOW_OPENGL : 0));
    if (sdl.window == nullptr) {
        fail("no window");
        release();
        return -1;
    }
    // The software renderer draws into the window's own surface, which SDL
    // would otherwise try to make through an OpenGL renderer of its own: a
    // second window. The display server's shared memory is the plain way.
    if (!gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const int before = xerrors.load();
    sdl.renderer = SDL_CreateRenderer(sdl.window, driver, SDL_RENDERER_PRESENTVSYNC);
    if (sdl.renderer != nullptr && xerrors.load() != before) {
        // The GL driver failed on the way (an X error), whatever SDL says.
        SDL_DestroyRenderer(sdl.renderer);
        sdl.renderer = nullptr;
        SDL_SetError("the GL driver failed");
    }
    if (sdl.renderer == nullptr) {
        fail("no accelerated renderer, drawing in software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (sdl.renderer == nullptr) {
        fail("no renderer");
        release();
        return -1;
    }
    sdl.format = textureformat();
    if (!screentexture(1)) {
        fail("no texture");
        release();
        return -1;
    }
    SDL_ShowCursor(sdl.windowed && !sdl.saver ? SDL_ENABLE : SDL_DISABLE);
    SDL_StopTextInput();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        xwindow.store(info.info.x11.window);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); // to see its DestroyNotify
    }
    quietx.store(false);
    return 0;
}

// The display thread: opens the window, then frames and events until close().
void run() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10); // give way to the automaton
    const int result = openwindow();
    answerwindowthread(sdl.thread, result);
    if (result != 0) return;

    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1000000000 / 60);
    auto next = clock::now();
    bool told = false; // that the window is gone
    while (!sdl.thread.stop.load(std::memory_order_relaxed)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (windowgone.load()) {
            // Destroyed by another client: the run ends as on a close, and
            // nothing more is drawn into a window that is not there.
            if (!told) pushkey(27);
            told = true;
            quietx.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (SDL_GetWindowFlags(sdl.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) {
            if (SDL_WaitEventTimeout(&e, 100)) handle(e);
            next = clock::now();
            continue;
        }
        const auto now = clock::now();
        if (now < next) {
            std::this_thread::sleep_for(std::min<clock::duration>(next - now, period));
            continue; // read events again before the frame
        }
        if (sdl.calm.load() && !freshpicture(sdl.held) && !windowaskedsince() &&
            now < next + std::chrono::milliseconds(250)) {
            // Calm: a new picture is shown at once; the same one again only
            // now and then (the output's size may have changed).
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const windowasked asked = takewindowasked();
        takerequests(asked);
        present(asked);
        next = nextdue(next, period, clock::now(), period); // a frame behind may catch up
    }
    release();
}

int sdlopen(int width, int height) {
    sdl.modewidth = width;
    sdl.modeheight = height;
    return startwindowthread(sdl.thread, run);
}

void sdlclose() {
    stopwindowthread(sdl.thread);
}

} // namespace

const display windowdisplay = {true, sdlopen, sdlclose, terminalkey};

void sdlsaver(bool windowed) {
    sdl.saver = true;
    sdl.windowed = windowed;
}

void windowresizable(bool on) {
    sdl.windowed = on;
}

void windowshowonly(bool on) {
    sdl.calm.store(on);
}

void windowshow() {
    holdpicture(sdl.held, sdl.modewidth, sdl.modeheight);
}
