// The graphics library: driver and font tables, mode entry, screen memory,
// palette and error texts. The SVGA256 driver's own behaviour (what it does
// when the display cannot show a mode) is in svga256.cpp.
//
// Why tables for one driver and a font with no glyphs: the program's
// start-up registers its linked-in driver and font by name and reports each
// failure with the library's own messages (graphics/startup.cpp), and those
// paths are part of what it does. So the library keeps its registries as
// the original kept them (built-in names first, then what is installed or
// registered), though only the one driver ever draws and the font is only
// ever registered, never used to draw.
#include "platform/graph.h"

#include "platform/display.h"
#include "platform/images.h"
#include "platform/internal.h"
#include "platform/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace graph {
alignas(64) index8 video[ROWBYTES * VIDEOHEIGHT];
int width = 0;
int height = 0;
std::uint64_t clip = 0;
bool counting = false;
long long drawcount = 0;
} // namespace graph

namespace {

struct driverentry {
    char name[9];
    int (*detect)();
    const driverimage* image; // registered image, or none (a file would be needed)
};

struct fontentry {
    char name[9];
};

// Built-in adapters of the old PC world; none of them exists on this machine
// and they have no detection functions of their own.
const char* const builtinnames[BUILTINDRIVERS] = {"CGA", "MCGA", "EGA", "HERC", "ATT400", "PC3270"};
const char* const builtinfonts[BUILTINFONTS] = {"DEFAULT"};

driverentry drivers[MAXDRIVERS];
int drivercount = -1; // -1: tables not set up yet
fontentry fonts[MAXFONTS];
int fontcount = 0;

bool active = false;
void* workbuffer = nullptr; // the library's 4096-byte work area
rgb6 palette[256];
char driverfile[80] = ""; // the file name initgraph last formed
char message[160];
bool lowmemory = false;
bool countasked = false; // a test asked to count putpixel calls (graph::counting while active)

void setuptables() {
    if (drivercount >= 0) return;
    for (int i = 0; i < BUILTINDRIVERS; ++i) {
        std::snprintf(drivers[i].name, sizeof drivers[i].name, "%s", builtinnames[i]);
        drivers[i].detect = nullptr;
        drivers[i].image = nullptr;
    }
    drivercount = BUILTINDRIVERS;
    for (int i = 0; i < BUILTINFONTS; ++i)
        std::snprintf(fonts[i].name, sizeof fonts[i].name, "%s", builtinfonts[i]);
    fontcount = BUILTINFONTS;
}

// Image names are 8 bytes, NUL-padded but not necessarily terminated: as a
// string, into a table entry's name.
void imagename(char (&out)[9], const char* image) {
    std::memcpy(out, image, 8);
    out[8] = '\0';
}

bool samename(const char* entry, const char* image) {
    char name[9];
    imagename(name, image);
    return std::strcmp(entry, name) == 0;
}

void* graphalloc(std::size_t size) {
    return lowmemory ? nullptr : std::malloc(size);
}

} // namespace

int installuserdriver(const char* name, int (*detect)()) {
    setuptables();
    for (int i = 0; i < drivercount; ++i) {
        if (std::strcmp(drivers[i].name, name) == 0) {
            drivers[i].detect = detect;
            return i + 1;
        }
    }
    if (drivercount == MAXDRIVERS) return grError;
    driverentry& e = drivers[drivercount];
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.detect = detect;
    e.image = nullptr;
    return ++drivercount;
}

int registerfarbgidriver(const void* image) {
    setuptables();
    const auto* d = static_cast<const driverimage*>(image);
    if (d->signature[0] != 'p' || d->signature[1] != 'k' || d->kind != 'D') return grInvalidDriver;
    if (d->version != IMAGEVERSION) return grInvalidVersion;
    if (active) return grError;
    for (int i = 0; i < drivercount; ++i) {
        if (samename(drivers[i].name, d->name)) {
            drivers[i].image = d;
            return i + 1;
        }
    }
    return grError;
}

int registerfarbgifont(const void* image) {
    setuptables();
    const auto* f = static_cast<const fontimage*>(image);
    if (f->signature[0] != 'p' || f->signature[1] != 'k' || f->kind != 'F' ||
        f->version != IMAGEVERSION)
        return grInvalidFont;
    for (int i = 0; i < fontcount; ++i)
        if (samename(fonts[i].name, f->name)) return i;
    if (fontcount == MAXFONTS) return grError;
    imagename(fonts[fontcount].name, f->name);
    return fontcount++;
}

void initgraph(int* driver, int* mode, const char* path) {
    setuptables();
    if (active) {
        *driver = grError;
        return;
    }
    int number = *driver;
    if (number == DETECT) {
        for (int i = 0; i < drivercount && number == DETECT; ++i) {
            if (drivers[i].detect == nullptr) continue;
            int m = drivers[i].detect();
            if (m >= 0) {
                number = i + 1;
                *mode = m;
            }
        }
        // The library's own detection looks for the built-in adapters, and
        // none of them is present on this machine.
        if (number == DETECT) {
            *driver = grNotDetected;
            return;
        }
    }
    if (number < 1 || number > drivercount) {
        *driver = grError;
        return;
    }
    const driverentry& e = drivers[number - 1];
    std::snprintf(driverfile, sizeof driverfile, "%s%s%s.BGI", path, *path ? "/" : "", e.name);
    if (e.image == nullptr) {
        // Drivers are only ever linked in: the library reads no files.
        *driver = grFileNotFound;
        return;
    }
    if (*mode < 0 || *mode >= e.image->modecount) {
        *driver = grError;
        return;
    }
    const int w = e.image->modes[*mode].width;
    const int h = e.image->modes[*mode].height;
    workbuffer = graphalloc(4096);
    if (workbuffer == nullptr) {
        *driver = grNoLoadMem;
        return;
    }
    // The mode's memory is ready before the display starts to look at it.
    graph::width = w;
    graph::height = h;
    fillscreen(0);
    rgb6 initial[256];
    defaultpalette(initial);
    for (int i = 0; i < 256; ++i) setrgbpalette(i, initial[i].r, initial[i].g, initial[i].b);
    svga256entermode(w, h); // ends the program if the display cannot show the mode
    graph::drawcount = 0;
    graph::clip = countasked ? 0 : graph::cliprect();
    graph::counting = countasked;
    active = true;
    *driver = number;
}

const char* grapherrormsg(int code) {
    switch (code) {
    case grOk:
        return "No error";
    case grNotDetected:
        return "Graphics hardware not detected";
    case grFileNotFound:
        std::snprintf(message, sizeof message, "Device driver file not found (%s)", driverfile);
        return message;
    case grInvalidDriver:
        std::snprintf(message, sizeof message, "Invalid device driver file (%s)", driverfile);
        return message;
    case grNoLoadMem:
        return "Not enough memory to load driver";
    case grIOerror:
        return "Graphics I/O error";
    case grInvalidFont:
        return "Invalid font file";
    case grInvalidVersion:
        return "Invalid File Version Number";
    default:
        return "Graphics error";
    }
}

void setrgbpalette(int entry, int red, int green, int blue) {
    rgb6& p = palette[entry & 0xff];
    graph::store(p.r, red & 63);
    graph::store(p.g, green & 63);
    graph::store(p.b, blue & 63);
}

void closegraph() {
    if (!active) return;
    graph::clip = 0;
    graph::counting = false;
    currentdisplay()->close();
    active = false;
    std::free(workbuffer);
    workbuffer = nullptr;
    graph::width = 0;
    graph::height = 0;
}

int getmaxx() {
    return graph::width - 1;
}
int getmaxy() {
    return graph::height - 1;
}

const rgb6* graphpalette() {
    return palette;
}

rgb6 paletteentry(int entry) {
    const rgb6& p = palette[entry & 0xff];
    return {graph::load(p.r), graph::load(p.g), graph::load(p.b)};
}
bool graphactive() {
    return active;
}

long long putpixelcalls() {
    return graph::drawcount;
}

void graphsimulatelowmemory(bool on) {
    lowmemory = on;
}

void countputpixels(bool on) {
    countasked = on;
    graph::drawcount = 0;
    if (!active) return;
    graph::clip = on ? 0 : graph::cliprect();
    graph::counting = on;
}

void graphreset() {
    closegraph();
    drivercount = -1;
    fontcount = 0;
    driverfile[0] = '\0';
    lowmemory = false;
    setuptables();
}

std::uint8_t screenpixel(int x, int y) {
    return static_cast<std::uint8_t>(graph::video[graph::screenoffset(x, y)]);
}

// (A row at a time: the program's thread, the only one that writes screen
// memory, is the one that copies it.)
void copyscreen(std::uint8_t* out) {
    const auto w = static_cast<std::size_t>(graph::width);
    for (int y = 0; y < graph::height; ++y, out += w)
        std::memcpy(out, &graph::video[graph::screenoffset(0, static_cast<std::uint32_t>(y))], w);
}

void copypalette(std::uint8_t* out) {
    const rgb6* p = graphpalette();
    for (int i = 0; i < 256; ++i) {
        *out++ = p[i].r;
        *out++ = p[i].g;
        *out++ = p[i].b;
    }
}

void fillscreen(std::uint8_t value) {
    for (int y = 0; y < graph::height; ++y)
        for (int x = 0; x < graph::width; ++x)
            graph::store(graph::video[graph::screenoffset(x, y)], value);
}
