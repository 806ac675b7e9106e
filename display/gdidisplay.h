// The GDI display: the window of display/window.h on Windows (see
// gdidisplay.cpp), and what only it has.
#pragma once

#include "display/window.h"

// The key code (platform/keyboard.h) of a key by its Windows virtual-key
// code: a named key's code, 0 for a modifier alone, -1 for a key that types
// a character (that comes as the character), KEYOTHER for any other.
int keyofvk(unsigned vk);

// Where the screensaver (chromasweep.scr) shows, set before the display
// opens; a click or a pointer movement of more than a few pixels then ends
// the run as a key does.
enum gdisavermode {
    GDISCREEN, // full screen over every monitor, the picture on each (/s)
    GDIPREVIEW // inside the given window, for as long as it lasts (/p)
};
void gdisaver(int mode, void* parent = nullptr);
