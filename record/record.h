// Turning a run into pictures: a PNG through libpng, an animated GIF through
// giflib, a video through FFmpeg's libraries (a module of its own, whose
// table is here). Each takes frames as the screen memory (palette indices,
// row by row) and the palette (768 bytes of 6-bit red, green, blue) and shows
// them as the window does (intensity8, display/picture.h).
#pragma once

#include "automaton/grid.h"  // the screen is the grid's size: GRIDWIDTH x GRIDHEIGHT
#include "display/picture.h" // showncolours
#include "record/origin.h"
#include "record/output.h"

#include <string>
#include <vector>

// --- PNG ----------------------------------------------------------------------

// Encodes the screen as seen (8-bit RGB) as a PNG into out (or into f), with
// text chunks of where it comes from (Software, Seed, Generation, Comment:
// origintext) when from is given; false when libpng reports an error (or f a
// write error). Safe on several threads at once.
bool encodepng(std::vector<unsigned char>& out, const unsigned char* screen,
               const unsigned char* palette, const origin* from = nullptr);
bool encodepng(std::FILE* f, const unsigned char* screen, const unsigned char* palette,
               const origin* from = nullptr);

// --- GIF ----------------------------------------------------------------------

// Starts the animation on an opened output: screen, loop extension, and a
// comment extension of where it comes from (origintext). false with why set
// when giflib reports an error.
bool gifbegin(outfile& out, double fps, const origin& from, std::string& why);
// Adds a frame: only the rectangle whose colours changed since the last
// frame, with a local colour table of the palette as shown.
bool gifframe(const unsigned char* screen, const unsigned char* palette, std::string& why);
// Writes the trailer; the output itself is closed by the caller.
bool gifend(std::string& why);
// Frees what an unfinished animation holds (nothing when gifend has run),
// writing nothing more: a cut stream has no trailer, so its reader can tell.
void gifabandon();

// --- video --------------------------------------------------------------------

// Whether this build can write video at all.
bool videoavailable();
// "" when name's extension is a kind of video this build writes (.mkv FFV1,
// .webm VP9 lossless, .mp4 H.264), wherever the name leads, or when it has
// none of those and names a descriptor (Matroska then); else the reason it
// is not (without the name). needsseek is set when that container must be
// able to seek in its file.
std::string videokind(const std::string& name, bool descriptor, bool& needsseek);
// The default scale for the kind: 2 for .mp4 (so the colour subsampling never
// crosses a cell), else 1.
int videodefaultscale(const std::string& name, bool descriptor);

// fps may be fractional: the stream's rate is the nearest fraction. The
// container's comment tag says where it comes from (origintext); the
// container is written bit-exact (no random identifier, no time), so two
// runs of the same seed and count give the same file.
bool videobegin(outfile& out, double fps, int scale, const origin& from, std::string& why);
bool videoframe(const unsigned char* screen, const unsigned char* palette, std::string& why);
// Flushes the encoder and writes the container's end.
bool videoend(std::string& why);
// Frees what a failed or stopped recording holds, writing nothing more.
void videoabandon();

// The loadable video module's entry points, as chromasweep_video_module()
// hands them over (videoload.cpp opens it, video.cpp is it).
enum { VIDEOMODULEVERSION = 4 };
struct videomodule {
    int version;
    std::string (*kind)(const std::string& name, bool descriptor, bool& needsseek);
    int (*scale)(const std::string& name, bool descriptor);
    bool (*begin)(outfile& out, double fps, int scale, const char* comment, std::string& why);
    bool (*frame)(const unsigned char* screen, const unsigned char* palette, std::string& why);
    bool (*end)(std::string& why);
    void (*abandon)();
};
