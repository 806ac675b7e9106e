// The program's window, the system's own: SDL2 on Linux (sdldisplay.cpp,
// X11 or Wayland), GDI on Windows (gdidisplay.cpp); the build links one. Full
// screen, the picture 4:3 with black bars, sharp square pixels; a thread of
// its own shows screen memory as it changes and puts keys into the queue.
#pragma once

#include "platform/display.h"

extern const display windowdisplay;

// The window's title (call before the display opens; the program's name
// until then): the program names the run's seed there, so that task
// switchers show which run it is.
void windowtitle(const char* title);

// Calm showing: from now on the window shows only the pictures handed over
// by windowshow(), not screen memory as it changes (call before the display
// opens).
void windowshowonly();
// On the program's thread, between generations: hands the screen and palette
// as they are now to the window, which shows that picture until the next.
void windowshow();
