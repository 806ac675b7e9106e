// The GDI display: screen memory shown full screen in a plain Win32 window.
//
// As the SDL display does elsewhere, it plays the monitor: a thread of its
// own makes the window, reads its messages and about 60 times a second draws
// screen memory through the palette, never making the program wait; the
// program's thread only stores bytes into screen and palette memory and
// takes keystrokes from the queue.
//
// How a frame is made, on the display thread:
//   1. Screen memory is copied, byte for byte, into an 8-bit DIB whose
//      colour table is the palette as shown (intensity8, picture.h).
//   2. Its place is the largest 4:3 rectangle of the output, black bars
//      around it (picture.h). At an exact integer scale it is drawn there
//      with StretchDIBits in COLORONCOLOR mode: plain nearest-pixel.
//   3. Otherwise ("sharp bilinear") it is first enlarged by the largest
//      integer factor that fits, on the CPU, into a 32-bit DIB, which GDI's
//      HALFTONE mode then smooths to the rectangle: every cell the same size,
//      only its edges blended.
// The window is a borderless popup over the monitor under the pointer, with
// no pointer shown; the process is DPI-aware (per monitor where Windows has
// it), so the window has the monitor's real pixels on a scaled desktop.
//
// The screensaver's ways (gdisaver()): /s covers every monitor with one
// topmost window and draws the picture on each, fitted to each; /p covers
// the preview window it is given with a child window, draws there, and ends
// when that goes. In both a click or the pointer's moving is a keystroke.
#include "display/gdidisplay.h"

#include "display/picture.h"
#include "display/windowrequests.h"
#include "display/windowthread.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/progname.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/windows/widetext.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A DIB's header with its 256-entry colour table.
struct dibinfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

struct gdistate {
    HWND window = nullptr;
    int modewidth = 0, modeheight = 0;
    std::vector<std::uint8_t> cells;     // step 1's DIB bits (rows padded to 4 bytes)
    std::vector<std::uint32_t> enlarged; // step 3's
    int savermode = -1;                  // -1: the program's window
    bool windowed = false;               // a window of its own (now), not full screen
    HWND parent = nullptr;               // the preview's
    bool pointerseen = false;
    POINT pointer{};

    // Calm showing: the picture handed over, and whether it is new.
    std::atomic<bool> calm{false};
    heldpicture held; // the calm showing's picture

    windowthread thread;
};
gdistate gdi;

const wchar_t CLASSNAME[] = L"chromasweep";
constexpr int POINTERSLACK = 8; // pixels the pointer may move before it ends the saver

// One line on stderr with Windows' reason.
void fail(const char* what) {
    std::fprintf(stderr, "%s: %s (Windows error %lu)\n", programname(), what, GetLastError());
}

} // namespace

int keyofvk(unsigned vk) {
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return 0; // a modifier alone
    }
    static const struct {
        unsigned vk;
        int code;
    } named[] = {{VK_UP, KEYUP},        {VK_DOWN, KEYDOWN},     {VK_LEFT, KEYLEFT},
                 {VK_RIGHT, KEYRIGHT},  {VK_HOME, KEYHOME},     {VK_END, KEYEND},
                 {VK_PRIOR, KEYPAGEUP}, {VK_NEXT, KEYPAGEDOWN}, {VK_INSERT, KEYINSERT},
                 {VK_DELETE, KEYDELETE}};
    for (const auto& k : named)
        if (vk == k.vk) return k.code;
    if (vk >= VK_F1 && vk <= VK_F12) return KEYF1 + static_cast<int>(vk - VK_F1);
    if (MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) != 0) return -1; // comes as WM_CHAR
    return KEYOTHER;
}

namespace {

// The rectangles the picture goes in, in the window's coordinates: its
// client area, or in the saver's full screen every monitor's.
struct outputs {
    RECT rects[16];
    int n = 0;
};
BOOL CALLBACK addmonitor(HMONITOR, HDC, LPRECT r, LPARAM data) {
    auto* o = reinterpret_cast<outputs*>(data);
    if (o->n < 16) {
        RECT m = *r;
        OffsetRect(&m, -GetSystemMetrics(SM_XVIRTUALSCREEN), -GetSystemMetrics(SM_YVIRTUALSCREEN));
        o->rects[o->n++] = m;
    }
    return TRUE;
}
outputs whereto() {
    outputs o;
    if (gdi.savermode == GDISCREEN)
        EnumDisplayMonitors(nullptr, nullptr, addmonitor, reinterpret_cast<LPARAM>(&o));
    if (o.n == 0) {
        GetClientRect(gdi.window, &o.rects[0]);
        o.n = 1;
    }
    return o;
}

// Step 1: the cells (screen memory, or the calm picture handed over) and the
// colour table; false when there is nothing to show yet.
bool takepicture(dibinfo& info) {
    const int w = gdi.modewidth, h = gdi.modeheight, stride = (w + 3) & ~3;
    gdi.cells.resize(static_cast<std::size_t>(stride) * h);
    std::uint32_t words[256];
    if (gdi.calm.load()) {
        std::lock_guard<std::mutex> hold(gdi.held.lock);
        gdi.held.fresh = false;
        if (gdi.held.cells.empty()) return false;
        colourwords(gdi.held.palette, words, ARGB8888);
        for (int y = 0; y < h; ++y)
            std::memcpy(&gdi.cells[static_cast<std::size_t>(y) * stride], &gdi.held.cells[y * w],
                        w);
    } else {
        colourwords(words, ARGB8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                gdi.cells[static_cast<std::size_t>(y) * stride + x] =
                    graph::load(graph::video[graph::screenoffset(x, y)]);
    }
    info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = w;
    info.header.biHeight = -h; // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i)
        std::memcpy(&info.colours[i], &words[i], sizeof info.colours[i]),
            info.colours[i].rgbReserved = 0;
    return true;
}

// Steps 2 and 3 into one output rectangle.
void drawinto(HDC dc, const RECT& out, const dibinfo& info) {
    const int outw = out.right - out.left, outh = out.bottom - out.top;
    const int w = gdi.modewidth, h = gdi.modeheight, stride = (w + 3) & ~3;
    const picturefit fit = fitpicture(w, h, outw, outh);
    screenrect bars[4];
    barsaround(fit.dest, outw, outh, bars);
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const screenrect& bar : bars) {
        const RECT r{out.left + bar.x, out.top + bar.y, out.left + bar.x + bar.w,
                     out.top + bar.y + bar.h};
        if (bar.w > 0 && bar.h > 0) FillRect(dc, &r, black);
    }
    const int dx = out.left + fit.dest.x, dy = out.top + fit.dest.y;
    if (fit.exact || fit.factor == 1) {
        SetStretchBltMode(dc, fit.exact ? COLORONCOLOR : HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchDIBits(dc, dx, dy, fit.dest.w, fit.dest.h, 0, 0, w, h, gdi.cells.data(),
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    // The integer enlargement, then smoothing to the rectangle.
    const int f = fit.factor, ew = w * f, eh = h * f;
    gdi.enlarged.resize(static_cast<std::size_t>(ew) * eh);
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i) std::memcpy(&lut[i], &info.colours[i], sizeof lut[i]);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = &gdi.enlarged[static_cast<std::size_t>(y) * f * ew];
        const std::uint8_t* cells = &gdi.cells[static_cast<std::size_t>(y) * stride];
        for (int x = 0; x < w; ++x)
            for (int i = 0; i < f; ++i) row[x * f + i] = lut[cells[x]];
        for (int j = 1; j < f; ++j) std::memcpy(row + j * ew, row, ew * sizeof *row);
    }
    BITMAPINFO big{};
    big.bmiHeader.biSize = sizeof big.bmiHeader;
    big.bmiHeader.biWidth = ew;
    big.bmiHeader.biHeight = -eh;
    big.bmiHeader.biPlanes = 1;
    big.bmiHeader.biBitCount = 32;
    big.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, dx, dy, fit.dest.w, fit.dest.h, 0, 0, ew, eh, gdi.enlarged.data(), &big,
                  DIB_RGB_COLORS, SRCCOPY);
}

// The text over the picture, in the system's UI font at about a fortieth of
// the output's height, white on black boxes.
HFONT font = nullptr, boldfont = nullptr;
int fontsize = 0;
void fontsat(int size) {
    if (font != nullptr && fontsize == size) return;
    if (font) DeleteObject(font);
    if (boldfont) DeleteObject(boldfont);
    fontsize = size;
    font = CreateFontW(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
    boldfont = CreateFontW(-size, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
}

void textbox(HDC dc, int x, int y, const std::vector<std::wstring>& rows, int pad, bool centred,
             int outw, int outh) {
    int w = 0, h = 0;
    std::vector<SIZE> sizes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SelectObject(dc, i == 0 && rows.size() > 1 ? boldfont : font);
        SIZE s{};
        GetTextExtentPoint32W(dc, rows[i].c_str(), static_cast<int>(rows[i].size()), &s);
        sizes.push_back(s);
        w = s.cx > w ? s.cx : w;
        h += s.cy;
    }
    const int bw = w + 2 * pad, bh = h + 2 * pad + (rows.size() > 1 ? pad : 0);
    if (centred) x = (outw - bw) / 2, y = (outh - bh) / 2;
    if (y < 0) y = outh - bh + y + 1;
    const RECT box{x, y, x + bw, y + bh};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    int at = y + pad;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SelectObject(dc, i == 0 && rows.size() > 1 ? boldfont : font);
        TextOutW(dc, x + pad, at, rows[i].c_str(), static_cast<int>(rows[i].size()));
        at += sizes[i].cy + (i == 0 && rows.size() > 1 ? pad : 0);
    }
}

void drawtext(HDC dc, int outw, int outh, const windowasked& asked) {
    const std::string &top = asked.top, &bottom = asked.bottom, &panel = asked.panel;
    if (top.empty() && bottom.empty() && panel.empty()) return;
    const int size = textheight(outw, outh), pad = textpadding(size);
    fontsat(size);
    const HGDIOBJ old = SelectObject(dc, font);
    if (!top.empty()) textbox(dc, pad, pad, {widetext(top)}, pad, false, outw, outh);
    if (!bottom.empty()) textbox(dc, pad, -pad, {widetext(bottom)}, pad, false, outw, outh);
    if (!panel.empty()) {
        std::vector<std::wstring> rows;
        for (const std::string& row : panelrows(panel)) rows.push_back(widetext(row));
        textbox(dc, 0, 0, rows, pad, true, outw, outh);
    }
    SelectObject(dc, old);
}

// One frame into every output, with what the program asked for over it
// (lastasked: as the last frame had it, for a repaint between frames).
windowasked lastasked;
void present(const windowasked& asked) {
    if (&asked != &lastasked) lastasked = asked;
    dibinfo info;
    const bool picture = takepicture(info); // (none yet: black)
    // The preview draws on the preview window itself, its child (ours, of
    // the same size) not clipped away: a window of another process, which
    // Wine shows only that way.
    const HWND on = gdi.savermode == GDIPREVIEW ? gdi.parent : gdi.window;
    const HDC dc = on == gdi.window ? GetDC(on) : GetDCEx(on, nullptr, DCX_CACHE);
    const outputs o = whereto();
    for (int i = 0; i < o.n; ++i) {
        if (asked.cover || !picture) {
            FillRect(dc, &o.rects[i], static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        } else {
            drawinto(dc, o.rects[i], info);
        }
    }
    if (gdi.savermode < 0) {
        RECT client{};
        GetClientRect(gdi.window, &client);
        drawtext(dc, client.right, client.bottom, asked);
    }
    ReleaseDC(on, dc);
}

// The saver's pointer: a click, or a move of more than a few pixels from
// where it was first seen, ends it.
void pointermoved(LPARAM at) {
    const POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (!gdi.pointerseen) {
        gdi.pointerseen = true;
        gdi.pointer = p;
        return;
    }
    const int dx = p.x - gdi.pointer.x, dy = p.y - gdi.pointer.y;
    if (dx * dx + dy * dy > POINTERSLACK * POINTERSLACK) pushkey(KEYESCAPE);
}

LRESULT CALLBACK windowproc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    const bool saver = gdi.savermode >= 0;
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        if (lp & (1L << 30)) return 0; // a repeat
        const int code = keyofvk(static_cast<unsigned>(wp));
        if (code > 0) pushkey(code);
        if (code >= 0 && msg == WM_SYSKEYDOWN && wp != VK_F4) return 0;
        break;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        if (!(lp & (1L << 30)) && wp > 0 && wp < 256) pushkey(static_cast<int>(wp));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (saver && gdi.savermode != GDIPREVIEW) pushkey(KEYESCAPE);
        return 0;
    case WM_MOUSEMOVE:
        if (saver && gdi.savermode != GDIPREVIEW) pointermoved(lp);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT && gdi.savermode != GDIPREVIEW && !gdi.windowed) {
            SetCursor(nullptr); // no pointer over the picture
            return TRUE;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        present(lastasked);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the frame covers it all
    case WM_CLOSE:
        pushkey(KEYESCAPE); // the run ends through its own shutdown
        return 0;
    case WM_DESTROY:
        gdi.window = nullptr;
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// Real pixels on a scaled desktop: per monitor where Windows has it.
void dpiaware() {
    using setcontext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    const auto set = user ? reinterpret_cast<setcontext>(reinterpret_cast<void*>(
                                GetProcAddress(user, "SetProcessDpiAwarenessContext")))
                          : nullptr;
    if (set == nullptr || !set(reinterpret_cast<HANDLE>(-4))) // PER_MONITOR_AWARE_V2
        SetProcessDPIAware();
}

// Where the program's window goes on a monitor: all of it, or (windowed) a
// 4:3 window of two thirds of its height in the middle, frame included.
RECT placeon(HMONITOR monitor, bool windowed) {
    MONITORINFO m{};
    m.cbSize = sizeof m;
    GetMonitorInfoW(monitor, &m);
    if (!windowed) return m.rcMonitor;
    const RECT& w = m.rcWork;
    const int high = (w.bottom - w.top) * 2 / 3 / 3 * 3, wide = high * 4 / 3;
    RECT r{0, 0, wide, high};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    const int fw = r.right - r.left, fh = r.bottom - r.top;
    const int x = w.left + (w.right - w.left - fw) / 2, y = w.top + (w.bottom - w.top - fh) / 2;
    return {x, y, x + fw, y + fh};
}

// What the program asked for since the last frame: a new title, full
// screen or a window.
void takerequests(const windowasked& asked) {
    if (asked.retitle) SetWindowTextW(gdi.window, widetext(asked.title).c_str());
    for (int k = 0; k < asked.switches; ++k) {
        gdi.windowed = !gdi.windowed;
        const RECT r =
            placeon(MonitorFromWindow(gdi.window, MONITOR_DEFAULTTOPRIMARY), gdi.windowed);
        SetWindowLongPtrW(gdi.window, GWL_STYLE,
                          (gdi.windowed ? WS_OVERLAPPEDWINDOW : WS_POPUP) | WS_VISIBLE);
        SetWindowPos(gdi.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    }
}

// Makes the window: 0, or -1 (said why).
int openwindow() {
    dpiaware();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = windowproc;
    c.hInstance = instance;
    c.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = CLASSNAME;
    if (RegisterClassExW(&c) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        fail("no window class");
        return -1;
    }
    const std::string asked = takewindowasked().title;
    const std::wstring title = widetext(asked.empty() ? programname() : asked);
    RECT r{};
    DWORD style = WS_POPUP, exstyle = 0;
    if (gdi.savermode == GDIPREVIEW) {
        GetClientRect(gdi.parent, &r);
        style = WS_CHILD;
    } else if (gdi.savermode == GDISCREEN) {
        r.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        r.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        r.right = r.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        r.bottom = r.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        exstyle = WS_EX_TOPMOST;
    } else {
        // The program: full screen on the monitor under the pointer (or a
        // window of its own there).
        POINT p{};
        GetCursorPos(&p);
        r = placeon(MonitorFromPoint(p, MONITOR_DEFAULTTOPRIMARY), gdi.windowed);
        if (gdi.windowed) style = WS_OVERLAPPEDWINDOW;
    }
    gdi.window =
        CreateWindowExW(exstyle, CLASSNAME, title.c_str(), style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, gdi.parent, nullptr, instance, nullptr);
    if (gdi.window == nullptr) {
        fail("no window");
        return -1;
    }
    ShowWindow(gdi.window, SW_SHOW);
    if (gdi.savermode != GDIPREVIEW) SetForegroundWindow(gdi.window);
    return 0;
}

// The display thread: opens the window, then messages and frames until close().
void run() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); // the automaton first
    const int result = openwindow();
    answerwindowthread(gdi.thread, result);
    if (result != 0) return;
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1000000000 / 60);
    auto next = clock::now();
    bool told = false;
    while (!gdi.thread.stop.load(std::memory_order_relaxed)) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        const bool gone =
            gdi.window == nullptr || (gdi.savermode == GDIPREVIEW && !IsWindow(gdi.parent));
        if (gone) {
            // Destroyed (the preview's window went): the run ends as on a close.
            if (!told) pushkey(KEYESCAPE);
            told = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (IsIconic(gdi.window)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            next = clock::now();
            continue;
        }
        const auto now = clock::now();
        if (now < next) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait.count()),
                                      QS_ALLINPUT);
            continue; // read messages again before the frame
        }
        if (gdi.calm.load() && !freshpicture(gdi.held) && !windowaskedsince() &&
            now < next + std::chrono::milliseconds(250)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const windowasked asked = takewindowasked();
        takerequests(asked);
        present(asked);
        next = nextdue(next, period, clock::now(), period);
    }
    if (gdi.window != nullptr) DestroyWindow(gdi.window);
    gdi.window = nullptr;
}

int gdiopen(int width, int height) {
    gdi.modewidth = width;
    gdi.modeheight = height;
    return startwindowthread(gdi.thread, run);
}

void gdiclose() {
    stopwindowthread(gdi.thread);
}

} // namespace

const display windowdisplay = {true, gdiopen, gdiclose, terminalkey};

void gdisaver(int mode, void* parent) {
    gdi.savermode = mode;
    gdi.parent = static_cast<HWND>(parent);
}

void windowresizable(bool on) {
    gdi.windowed = on;
}

void windowshowonly(bool on) {
    gdi.calm.store(on);
}

void windowshow() {
    holdpicture(gdi.held, gdi.modewidth, gdi.modeheight);
}
