// The screensaver's display, with plain Xlib: a window it did not create is
// only drawn in. It is never resized, moved, grabbed, given a cursor or made
// full screen; the only thing asked of it is its structure and expose events
// (StructureNotifyMask | ExposureMask, for this connection alone), so that
// resizes and the window's end are seen.
//
// How a frame is made:
//   1. The palette becomes a table of 256 pixel values in the window's own
//      true-colour visual (intensity8, picture.h).
//   2. The picture's place is the program window's (picture.h): the
//      largest 4:3 rectangle of the window, centred, black bars around it.
//   3. At an exact integer scale each cell is a factor x factor block: plain
//      nearest-pixel. Otherwise the picture is the integer enlargement
//      ("sharp bilinear") sampled bilinearly onto the rectangle, which below
//      640 x 480 (the settings preview) is a smooth reduction.
//   4. Only the part of that rectangle that can be seen (the window cut to
//      the screen) is made and goes to the window with XPutImage, so a
//      window of any size costs at most a screenful; the bars go with
//      XFillRectangle; then XSync, so a window that went away is known.
// An X error on the window (it was destroyed) and a lost connection end the
// display quietly: that is how a screensaver host takes its window back.
#include "display/saverdisplay.h"

#include "cli/quote.h"
#include "display/picture.h"
#include "platform/graph.h"
#include "platform/progname.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Everything the display keeps.
struct saverstate {
    Display* x = nullptr;
    Window window = 0;
    bool own = false;      // made here (and destroyed here)
    Atom deletewindow = 0; // WM_DELETE_WINDOW, for its own window
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0, height = 0; // the window's size now
    int shift[3] = {0, 0, 0};  // where red, green and blue go in a pixel
    unsigned long mask[3] = {0, 0, 0};
    GC gc = nullptr;
    GC textgc = nullptr; // the corner's text: the server's fixed font
    XFontStruct* font = nullptr;
    XImage* image = nullptr;           // the picture's rectangle, reused
    std::vector<char> pixels;          // its memory (not Xlib's: freed here)
    int modewidth = 0, modeheight = 0; // the mode's, from open()
    volatile bool gone = false;        // the window or the connection went away
};
saverstate saver;

// A window destroyed under us is how the host ends a screensaver: errors on
// it mark it gone; any other error is said once.
int onerror(Display* x, XErrorEvent* e) {
    if (e->resourceid == saver.window || e->error_code == BadWindow ||
        e->error_code == BadDrawable) {
        saver.gone = true;
        return 0;
    }
    static bool said = false;
    if (!said) {
        char text[128];
        XGetErrorText(x, e->error_code, text, sizeof text);
        std::fprintf(stderr, "%s: X error: %s\n", programname(), text);
        said = true;
    }
    return 0;
}

// The connection is gone (the display server ended): nothing to clean up.
int onioerror(Display*) {
    _exit(0);
}

int lowbit(unsigned long m) {
    int n = 0;
    while (m != 0 && (m & 1) == 0) {
        m >>= 1;
        ++n;
    }
    return n;
}

// 8-bit red, green and blue as a pixel value of the window's visual.
unsigned long pixelof(unsigned r, unsigned g, unsigned b) {
    const unsigned c[3] = {r, g, b};
    unsigned long p = 0;
    for (int k = 0; k < 3; ++k) {
        const int bits = __builtin_popcountl(saver.mask[k]);
        const unsigned long v = bits >= 8 ? c[k] << (bits - 8) : c[k] >> (8 - bits);
        p |= (v << saver.shift[k]) & saver.mask[k];
    }
    return p;
}

// The image for a w x h rectangle, made anew when the size changes.
bool imagefor(int w, int h) {
    if (saver.image != nullptr && saver.image->width == w && saver.image->height == h) return true;
    if (saver.image != nullptr) {
        saver.image->data = nullptr; // ours, in saver.pixels
        XDestroyImage(saver.image);
        saver.image = nullptr;
    }
    saver.image =
        XCreateImage(saver.x, saver.visual, static_cast<unsigned>(saver.depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (saver.image == nullptr) return false;
    saver.pixels.assign(
        static_cast<std::size_t>(saver.image->bytes_per_line) * static_cast<std::size_t>(h), 0);
    saver.image->data = saver.pixels.data();
    return true;
}

// Where each output column (or row) samples the enlarged picture: the two
// cells it lies between and the weight of the second, in 1/256.
struct tap {
    int a, b, w;
};
std::vector<tap> taps(int cells, int factor, int out) {
    std::vector<tap> t(static_cast<std::size_t>(out));
    const int tex = cells * factor;
    for (int i = 0; i < out; ++i) {
        double u = (i + 0.5) * tex / out - 0.5;
        if (u < 0) u = 0;
        if (u > tex - 1) u = tex - 1;
        const int u0 = static_cast<int>(u);
        const int u1 = u0 + 1 < tex ? u0 + 1 : u0;
        t[static_cast<std::size_t>(i)] = {u0 / factor, u1 / factor,
                                          static_cast<int>((u - u0) * 256 + 0.5)};
    }
    return t;
}

void fillrect(int x, int y, int w, int h) {
    if (w > 0 && h > 0)
        XFillRectangle(saver.x, saver.window, saver.gc, x, y, static_cast<unsigned>(w),
                       static_cast<unsigned>(h));
}

int saveropen(int width, int height) {
    saver.modewidth = width;
    saver.modeheight = height;
    return saver.x != nullptr ? 0 : -1;
}
void savernothing() {}
int savertextkey() {
    return -1;
}

} // namespace

const display saverdisplay = {false, saveropen, savernothing, savertextkey};

int saverconnect(int target, unsigned long windowid) {
    XSetErrorHandler(onerror);
    XSetIOErrorHandler(onioerror);
    saver.x = XOpenDisplay(nullptr);
    if (saver.x == nullptr) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open display %s\n", programname(),
                     quoted(name ? name : "").c_str());
        return 1;
    }
    const int screen = DefaultScreen(saver.x);
    if (target == SAVEROWN) {
        // A 4:3 window of two thirds of the screen's height, for trying it out.
        const int h = DisplayHeight(saver.x, screen) * 2 / 3 / 3 * 3;
        saver.window = XCreateSimpleWindow(
            saver.x, RootWindow(saver.x, screen), 0, 0, static_cast<unsigned>(h * 4 / 3),
            static_cast<unsigned>(h), 0, BlackPixel(saver.x, screen), BlackPixel(saver.x, screen));
        saver.own = true;
        XStoreName(saver.x, saver.window, programname());
        saver.deletewindow = XInternAtom(saver.x, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(saver.x, saver.window, &saver.deletewindow, 1);
    } else {
        saver.window = target == SAVERROOT ? RootWindow(saver.x, screen) : windowid;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(saver.x, saver.window, &a) || saver.gone) {
        std::fprintf(stderr, "%s: there is no window 0x%lx\n", programname(), windowid);
        XCloseDisplay(saver.x);
        saver.x = nullptr;
        return 2;
    }
    if (a.visual->c_class != TrueColor || a.depth < 15) {
        std::fprintf(stderr, "%s: the window's visual has no true colour\n", programname());
        XCloseDisplay(saver.x);
        saver.x = nullptr;
        return 1;
    }
    saver.visual = a.visual;
    saver.depth = a.depth;
    saver.width = a.width;
    saver.height = a.height;
    saver.mask[0] = a.visual->red_mask;
    saver.mask[1] = a.visual->green_mask;
    saver.mask[2] = a.visual->blue_mask;
    for (int k = 0; k < 3; ++k) saver.shift[k] = lowbit(saver.mask[k]);
    XSelectInput(saver.x, saver.window, StructureNotifyMask | ExposureMask);
    XGCValues v{};
    v.foreground = pixelof(0, 0, 0);
    v.graphics_exposures = False;
    saver.gc = XCreateGC(saver.x, saver.window, GCForeground | GCGraphicsExposures, &v);
    if (saver.own) XMapWindow(saver.x, saver.window);
    XSync(saver.x, False);
    if (saver.gone) {
        std::fprintf(stderr, "%s: window 0x%lx went away\n", programname(), windowid);
        return 2;
    }
    return 0;
}

// The part of the window that can be seen: its rectangle cut to the
// screen's, in the window's own coordinates (at most the screen's size, however
// large the window is).
screenrect visiblepart() {
    Window child = 0;
    int rx = 0, ry = 0;
    const Window root = RootWindow(saver.x, DefaultScreen(saver.x));
    const int sw = DisplayWidth(saver.x, DefaultScreen(saver.x)),
              sh = DisplayHeight(saver.x, DefaultScreen(saver.x));
    if (saver.window != root &&
        !XTranslateCoordinates(saver.x, saver.window, root, 0, 0, &rx, &ry, &child))
        rx = ry = 0;
    const int x0 = std::max(0, -rx), y0 = std::max(0, -ry);
    const int x1 = std::min(saver.width, sw - rx), y1 = std::min(saver.height, sh - ry);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Draws text in the bottom left corner of the part that shows, white on
// black, in the X server's own fixed font (as the hacks show their rate).
void cornertext(const char* text) {
    if (saver.font == nullptr) {
        saver.font = XLoadQueryFont(saver.x, "fixed");
        if (saver.font == nullptr) return;
        XGCValues v{};
        v.foreground = pixelof(255, 255, 255);
        v.background = pixelof(0, 0, 0);
        v.font = saver.font->fid;
        v.graphics_exposures = False;
        saver.textgc = XCreateGC(saver.x, saver.window,
                                 GCForeground | GCBackground | GCFont | GCGraphicsExposures, &v);
    }
    const screenrect seen = visiblepart();
    const int n = static_cast<int>(std::strlen(text));
    XDrawImageString(saver.x, saver.window, saver.textgc, seen.x + 6,
                     seen.y + seen.h - saver.font->descent - 6, text, n);
}

void savershow(const char* corner) {
    if (saver.x == nullptr || saver.gone) return;
    const picturefit fit = fitpicture(saver.modewidth, saver.modeheight, saver.width, saver.height);
    const int w = fit.dest.w, h = fit.dest.h;
    // The bars: whatever the picture leaves (the server cuts them to what shows).
    screenrect bars[4];
    barsaround(fit.dest, saver.width, saver.height, bars);
    for (const screenrect& bar : bars) fillrect(bar.x, bar.y, bar.w, bar.h);
    // Only the part of the picture that can be seen is made and sent.
    const screenrect seen = visiblepart();
    const int ix0 = std::max(fit.dest.x, seen.x), iy0 = std::max(fit.dest.y, seen.y);
    const int ix1 = std::min(fit.dest.x + w, seen.x + seen.w);
    const int iy1 = std::min(fit.dest.y + h, seen.y + seen.h);
    const int iw = ix1 - ix0, ih = iy1 - iy0;
    if (w <= 0 || h <= 0 || iw <= 0 || ih <= 0 || !imagefor(iw, ih)) {
        XSync(saver.x, False);
        return;
    }
    const int px0 = ix0 - fit.dest.x, py0 = iy0 - fit.dest.y; // where in the picture it starts
    std::uint8_t rgb[256][3];
    showncolours(rgb);
    unsigned long lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = pixelof(rgb[i][0], rgb[i][1], rgb[i][2]);
    // 32-bit pixels in this machine's order are stored as they are; any
    // other layout goes through Xlib.
    const bool direct = saver.image->bits_per_pixel == 32 &&
                        saver.image->byte_order ==
                            (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
    auto put = [&](int x, int y, unsigned long p) {
        if (direct)
            reinterpret_cast<std::uint32_t*>(
                saver.image->data + static_cast<std::size_t>(y) *
                                        static_cast<std::size_t>(saver.image->bytes_per_line))[x] =
                static_cast<std::uint32_t>(p);
        else
            XPutPixel(saver.image, x, y, p);
    };
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(saver.modewidth) * saver.modeheight);
    copyscreen(screen.data());
    const std::uint8_t* cells = screen.data();
    if (fit.exact) {
        for (int y = 0; y < ih; ++y) {
            const std::uint8_t* row =
                cells + static_cast<std::size_t>((py0 + y) / fit.factor) * saver.modewidth;
            for (int x = 0; x < iw; ++x) put(x, y, lut[row[(px0 + x) / fit.factor]]);
        }
    } else {
        const std::vector<tap> across = taps(saver.modewidth, fit.factor, w);
        const std::vector<tap> down = taps(saver.modeheight, fit.factor, h);
        for (int y = 0; y < ih; ++y) {
            const tap& ty = down[static_cast<std::size_t>(py0 + y)];
            const std::uint8_t* r0 = cells + static_cast<std::size_t>(ty.a) * saver.modewidth;
            const std::uint8_t* r1 = cells + static_cast<std::size_t>(ty.b) * saver.modewidth;
            for (int x = 0; x < iw; ++x) {
                const tap& tx = across[static_cast<std::size_t>(px0 + x)];
                unsigned c[3];
                for (int k = 0; k < 3; ++k) {
                    const int top = rgb[r0[tx.a]][k] * (256 - tx.w) + rgb[r0[tx.b]][k] * tx.w;
                    const int bottom = rgb[r1[tx.a]][k] * (256 - tx.w) + rgb[r1[tx.b]][k] * tx.w;
                    c[k] =
                        static_cast<unsigned>((top * (256 - ty.w) + bottom * ty.w + 32768) >> 16);
                }
                put(x, y, pixelof(c[0], c[1], c[2]));
            }
        }
    }
    XPutImage(saver.x, saver.window, saver.gc, saver.image, 0, 0, ix0, iy0,
              static_cast<unsigned>(iw), static_cast<unsigned>(ih));
    if (corner != nullptr) cornertext(corner);
    XSync(saver.x, False);
}

int saverwait(int ms, int wakefd) {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(ms);
    bool redraw = false;
    for (;;) {
        while (!saver.gone && XPending(saver.x) > 0) {
            XEvent e;
            XNextEvent(saver.x, &e);
            if (e.type == DestroyNotify && e.xdestroywindow.window == saver.window)
                saver.gone = true;
            if (e.type == ClientMessage && saver.own &&
                static_cast<Atom>(e.xclient.data.l[0]) == saver.deletewindow)
                saver.gone = true;
            if (e.type == ConfigureNotify && e.xconfigure.window == saver.window &&
                (e.xconfigure.width != saver.width || e.xconfigure.height != saver.height)) {
                saver.width = e.xconfigure.width;
                saver.height = e.xconfigure.height;
                redraw = true;
            }
            if (e.type == Expose && e.xexpose.count == 0) redraw = true;
        }
        if (saver.gone) return 1;
        if (redraw) savershow(); // the same finished generation, fitted anew
        redraw = false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
        if (left <= 0) return saver.gone ? 1 : 0;
        pollfd p[2] = {{ConnectionNumber(saver.x), POLLIN, 0}, {wakefd, POLLIN, 0}};
        if (poll(p, wakefd >= 0 ? 2 : 1, static_cast<int>(left)) > 0 && (p[1].revents & POLLIN))
            return saver.gone ? 1 : 0;
    }
}

void saverdisconnect() {
    if (saver.x == nullptr) return;
    if (saver.image != nullptr) {
        saver.image->data = nullptr;
        XDestroyImage(saver.image);
        saver.image = nullptr;
    }
    if (saver.gc != nullptr) XFreeGC(saver.x, saver.gc);
    if (saver.textgc != nullptr) XFreeGC(saver.x, saver.textgc);
    if (saver.font != nullptr) XFreeFont(saver.x, saver.font);
    saver.gc = saver.textgc = nullptr;
    saver.font = nullptr;
    if (saver.own && !saver.gone) XDestroyWindow(saver.x, saver.window);
    XCloseDisplay(saver.x);
    saver.x = nullptr;
}
