// The animated GIF: giflib writes it through a callback into the output
// file, frame by frame, so memory stays flat however long the run. Every
// frame has its own local colour table: a frame of chromasweep has at most
// 256 colours, so the animation is lossless with no colour reduction.
#include "record/record.h"
#include "record/recording.h"

#include <gif_lib.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The animation being written: giflib's handle, the output, the rate and
// the frames written (for each frame's delay), and the colours of the last
// frame as shown (to find what changed).
struct gifstate {
    GifFileType* gif = nullptr;
    std::FILE* f = nullptr;
    double fps = 30;
    long frames = 0;
    bool first = true;
    std::vector<unsigned char> shown; // GRIDWIDTH * GRIDHEIGHT * 3
};
gifstate animation;

// Why the last write failed, as the system said (giflib only knows that it did).
int writeerror = 0;

// With no file (an abandoned animation) the bytes are dropped.
int writebytes(GifFileType* gif, const GifByteType* bytes, int n) {
    auto* f = static_cast<std::FILE*>(gif->UserData);
    if (f == nullptr) return n;
    const std::size_t wrote = std::fwrite(bytes, 1, static_cast<std::size_t>(n), f);
    if (wrote != static_cast<std::size_t>(n) && writeerror == 0) writeerror = errno ? errno : EIO;
    return static_cast<int>(wrote);
}

// The reason for a failure: the system's, where a write failed, else giflib's.
bool failed(int error, std::string& why) {
    if (writeerror != 0) {
        why = std::strerror(writeerror);
        return false;
    }
    const char* text = GifErrorString(error);
    why = std::string("GIF: ") + (text ? text : "error");
    return false;
}

// Frame k's delay in hundredths of a second at fps frames a second: the
// whole hundredths from frame k's time to frame k + 1's, each time rounded,
// so that the delays (3, 3, 4, 3, 3, 4, ... at 30) keep the rate on average;
// never below 2 (browsers show 0 and 1 as 10: above 50 frames a second the
// animation plays at 50).
int gifdelay(double fps, long k) {
    if (fps > 50) return 2;
    const double from = std::floor(k * 100.0 / fps + 0.5);
    const double to = std::floor((k + 1) * 100.0 / fps + 0.5);
    const double delay = to - from;
    return delay < 2 ? 2 : delay > 65535 ? 65535 : static_cast<int>(delay);
}

} // namespace

bool gifbegin(outfile& out, double fps, const origin& from, std::string& why) {
    animation = gifstate{};
    animation.f = out.f;
    animation.fps = fps;
    int error = 0;
    animation.gif = EGifOpen(animation.f, writebytes, &error);
    if (animation.gif == nullptr) return failed(error, why);
    EGifSetGifVersion(animation.gif, true); // GIF89a: delays and the loop extension
    if (EGifPutScreenDesc(animation.gif, GRIDWIDTH, GRIDHEIGHT, 8, 0, nullptr) == GIF_ERROR)
        return failed(animation.gif->Error, why);
    // NETSCAPE2.0: loop for ever.
    static const GifByteType loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(animation.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(animation.gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(animation.gif, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(animation.gif) == GIF_ERROR)
        return failed(animation.gif->Error, why);
    // Where it comes from: a comment extension.
    if (EGifPutComment(animation.gif, origintext(from).c_str()) == GIF_ERROR)
        return failed(animation.gif->Error, why);
    animation.shown.assign(GRIDWIDTH * GRIDHEIGHT * 3, 0);
    return true;
}

bool gifframe(const unsigned char* screen, const unsigned char* palette, std::string& why) {
    unsigned char rgb[256][3];
    showncolours(palette, rgb);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {rgb[i][0], rgb[i][1], rgb[i][2]};
    // The rectangle whose colours as shown changed (all of the first frame).
    int x0 = GRIDWIDTH, y0 = GRIDHEIGHT, x1 = -1, y1 = -1;
    for (int y = 0; y < GRIDHEIGHT; ++y)
        for (int x = 0; x < GRIDWIDTH; ++x) {
            const GifColorType& c = colours[screen[y * GRIDWIDTH + x]];
            unsigned char* s = &animation.shown[3 * (y * GRIDWIDTH + x)];
            if (animation.first || s[0] != c.Red || s[1] != c.Green || s[2] != c.Blue) {
                s[0] = c.Red, s[1] = c.Green, s[2] = c.Blue;
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
        }
    if (x1 < 0) x0 = y0 = x1 = y1 = 0; // nothing changed: one pixel, as it is
    animation.first = false;

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT; // each frame paints over the last
    gcb.DelayTime = gifdelay(animation.fps, animation.frames++);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const std::size_t n = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(animation.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) ==
        GIF_ERROR)
        return failed(animation.gif->Error, why);
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (map == nullptr) return failed(E_GIF_ERR_NOT_ENOUGH_MEM, why);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    bool ok = EGifPutImageDesc(animation.gif, x0, y0, w, h, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (int y = y0; ok && y <= y1; ++y) {
        std::memcpy(line.data(), screen + y * GRIDWIDTH + x0, static_cast<std::size_t>(w));
        ok = EGifPutLine(animation.gif, line.data(), w) != GIF_ERROR;
    }
    if (!ok) return failed(animation.gif->Error, why);
    if (std::ferror(animation.f)) {
        why = "GIF: write error";
        return false;
    }
    return true;
}

bool gifend(std::string& why) {
    if (animation.gif == nullptr) return true;
    int error = 0;
    const bool ok = EGifCloseFile(animation.gif, &error) != GIF_ERROR; // trailer, frees the handle
    animation.gif = nullptr;
    animation.shown.clear();
    animation.shown.shrink_to_fit();
    return ok || failed(error, why);
}

void gifabandon() {
    if (animation.gif != nullptr)
        animation.gif->UserData = nullptr; // giflib frees its handle only on
    std::string why;                       // closing: its trailer goes nowhere
    gifend(why);
}

namespace {

bool begingif(outfile& out, double fps, int, const origin& from, std::string& why) {
    return gifbegin(out, fps, from, why);
}

bool gifgeneration(long, const unsigned char* screen, const unsigned char* palette,
                   const std::vector<unsigned char>&, std::string& why) {
    return gifframe(screen, palette, why);
}

std::string anyoutput(const outfile&) {
    return "";
}

} // namespace

// --gif: any output, no scale, at --fps.
extern const recordingkind gifrecording = {"gif",  anyoutput,  nullptr,  nullptr,
                                           true,   false,      begingif, gifgeneration,
                                           gifend, gifabandon, nullptr};
