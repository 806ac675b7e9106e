// The formats of the driver and font images that programs link in and hand
// to registerfarbgidriver / registerfarbgifont, and the two images we ship.
#pragma once

#include <cstdint>

enum { IMAGEVERSION = 2 }; // the only driver and font image version we read

struct driverimage {
    char signature[2]; // "pk"
    char kind;         // 'D'
    std::uint8_t version;
    char name[8]; // internal name, NUL-padded
    std::uint8_t modecount;
    struct {
        std::uint16_t width, height;
        char name[24];
    } modes[8];
};

struct fontimage {
    char signature[2]; // "pk"
    char kind;         // 'F'
    std::uint8_t version;
    char name[8];
    std::uint8_t glyphcount; // the program draws no text: our fonts carry none
};

extern const driverimage SVGA256_fdriver; // the 256-colour SuperVGA driver
extern const fontimage small_font_far;    // the small stroked font
