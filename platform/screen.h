// The screen memory and the palette as the displays, the recorders and the
// tests read them (graph.cpp keeps them; graph.h is how the program writes).
#pragma once

#include <cstdint>

// The palette's size: 256 entries of three intensities (red, green, blue).
constexpr int PALETTEENTRIES = 256;
constexpr int PALETTEBYTES = PALETTEENTRIES * 3;

// The palette as the display shows it, 6-bit intensities per channel.
struct rgb6 {
    std::uint8_t r, g, b;
};
// The palette, 256 entries. Read through this only on the program's thread;
// the display thread reads an entry with paletteentry().
const rgb6* graphpalette();
rgb6 paletteentry(int entry);
bool graphactive();
// The screen memory while graphics is active: one pixel, a copy of the whole
// screen row by row (width x height bytes), every pixel set to one entry. On
// the program's thread, which is the one that writes screen memory.
std::uint8_t screenpixel(int x, int y);
void copyscreen(std::uint8_t* out);
// The palette as PALETTEBYTES bytes: each entry's 6-bit red, green and blue.
void copypalette(std::uint8_t* out);
void fillscreen(std::uint8_t value);
