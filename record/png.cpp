// The screen as a viewer sees it, as a PNG: 8-bit RGB, each pixel its
// palette entry's colour (6-bit intensities made 8-bit, as every display
// shows them). Safe on several threads at once: each call has its own state.
#include "record/record.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

void pngerror(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngwarning(png_structp, png_const_charp) {}

// libpng's output: appended to the vector it is given.
void append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void nothing(png_structp) {}

} // namespace

bool encodepng(std::vector<unsigned char>& out, const unsigned char* screen,
               const unsigned char* palette) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    unsigned char row[GRIDWIDTH * 3];
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append, nothing);
    png_set_IHDR(png, info, GRIDWIDTH, GRIDHEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    unsigned char rgb[256][3];
    showncolours(palette, rgb);
    for (int y = 0; y < GRIDHEIGHT; ++y) {
        for (int x = 0; x < GRIDWIDTH; ++x)
            std::memcpy(row + 3 * x, rgb[screen[y * GRIDWIDTH + x]], 3);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool encodepng(std::FILE* f, const unsigned char* screen, const unsigned char* palette) {
    std::vector<unsigned char> bytes;
    return encodepng(bytes, screen, palette) &&
           std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}
