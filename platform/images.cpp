/*
 * Constant images for registerfarbgidriver() and registerfarbgifont(): a driver with five modes, a
 * font without glyphs.
 */
#include "platform/images.h"

// The count 5 must match the modes filled in below.
const driverimage SVGA256_fdriver = {
    {'p', 'k'},
    'D',
    IMAGEVERSION,
    "SVGA256",
    5,
    {
        {320, 200, "VGA/MCGA 320x200x256"},
        {640, 400, "SuperVGA 640x400x256"},
        {640, 480, "SuperVGA 640x480x256"},
        {800, 600, "SuperVGA 800x600x256"},
        {1024, 768, "SuperVGA 1024x768x256"},
    },
};

const fontimage small_font_far = {{'p', 'k'}, 'F', IMAGEVERSION, "LITT", 0};
