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
               const unsigned char* palette, const origin* from) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    unsigned char row[GRIDWIDTH * 3];
    // (made before libpng can jump back here)
    std::string words[4][2];
    png_text text[4] = {};
    if (from != nullptr) {
        words[0][0] = "Software", words[0][1] = originsoftware();
        words[1][0] = "Seed", words[1][1] = std::to_string(from->seed);
        words[2][0] = "Generation", words[2][1] = std::to_string(from->generation);
        words[3][0] = "Comment", words[3][1] = origintext(*from);
        for (int i = 0; i < 4; ++i) {
            text[i].compression = PNG_TEXT_COMPRESSION_NONE;
            text[i].key = words[i][0].data();
            text[i].text = words[i][1].data();
            text[i].text_length = words[i][1].size();
        }
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append, nothing);
    png_set_IHDR(png, info, GRIDWIDTH, GRIDHEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Where it comes from, before the pixels (uncompressed tEXt: every
    // reader shows them).
    if (from != nullptr) png_set_text(png, info, text, 4);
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

bool encodepng(std::FILE* f, const unsigned char* screen, const unsigned char* palette,
               const origin* from) {
    std::vector<unsigned char> bytes;
    return encodepng(bytes, screen, palette, from) &&
           std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}
