// The program's window, the system's own: SDL2 on Linux (sdldisplay.cpp,
// X11 or Wayland), GDI on Windows (gdidisplay.cpp); the build links one. Full
// screen, the picture 4:3 with black bars, sharp square pixels; a thread of
// its own shows screen memory as it changes and puts keys into the queue.
#pragma once

#include "platform/display.h"

#include <string>

extern const display windowdisplay;

// The window's title (the program's name until set; may change while it
// shows): the program names the run's seed there, so that task switchers
// show which run it is.
void windowtitle(const char* title);

// A resizable window (4:3, two thirds of the desktop's height) instead of
// full screen: before the display opens. windowswitch() switches between
// the two while it shows.
void windowresizable(bool on);
void windowswitch();

// Text over the picture (the explore mode's): a line at the top, a line at
// the bottom, a panel in the middle (lines separated by '\n', the first its
// heading); "" takes it away. With cover on, the picture is black behind the
// text: nothing of the run shows.
enum windowtextplace { TEXTTOP, TEXTBOTTOM, TEXTPANEL };
void windowtext(int place, const std::string& text);
void windowcover(bool on);

// Calm showing: from now on the window shows only the pictures handed over
// by windowshow(), not screen memory as it changes (off: screen memory
// again). Before the display opens, or while it shows.
void windowshowonly(bool on = true);
// On the program's thread, between generations: hands the screen and palette
// as they are now to the window, which shows that picture until the next.
void windowshow();
