// Pieces shared inside the platform layer only.
#pragma once

#include "platform/display.h"
#include "platform/screen.h"

// The SVGA256 driver's mode switch: opens the display at width x height, or
// reports that the card cannot show the mode and ends the program.
void svga256entermode(int width, int height);

// The adapter's palette at mode entry.
void defaultpalette(rgb6* palette);
