// Pieces shared inside the platform layer only.
#pragma once

#include "platform/display.h"

// putpixel calls between two polls of the display: often enough for about 60
// frames a second even when a generation is slow, rare enough to cost nothing.
enum : long { POLLINTERVAL = 8192 };

// The SVGA256 driver's mode switch: opens the display at width x height, or
// reports that the card cannot show the mode and ends the program.
void svga256entermode(int width, int height);

// The adapter's palette at mode entry.
void defaultpalette(rgb6* palette);
