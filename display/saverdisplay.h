// The screensaver's display: the screen memory shown in an X window that
// someone else usually owns (the screensaver daemon's, the settings
// preview's, the root window), or in one of its own for trying it from a
// terminal. Unlike the window program's display it has no thread: the
// screensaver's loop asks for a frame when a generation has finished, so
// no frame ever mixes two generations.
#pragma once

#include "platform/display.h"

enum savertarget {
    SAVERGIVEN, // a window named by its id
    SAVERROOT,  // the root window
    SAVEROWN    // a window of its own
};

// Connects to the X display and takes the window. 0 when it can be drawn
// in; 1 when there is no display (or no usable visual); 2 when the given
// window does not exist. Each failure has said why in one line on stderr.
int saverconnect(int target, unsigned long windowid);

// Draws the screen memory through the palette into the window, fitted to
// its current size as the program's window is (4:3, black bars, even
// pixels), scaled down smoothly in windows smaller than the picture; with
// corner, that text over the picture's bottom left corner (the frame rate).
void savershow(const char* corner = nullptr);

// Handles the window's events for up to ms milliseconds, or until wakefd is
// readable: resizes are followed, exposed parts drawn again. 1 when the
// window is gone (destroyed, closed by the window manager, or the
// connection lost), else 0.
int saverwait(int ms, int wakefd);

// Leaves the display: destroys its own window, if any, and disconnects.
void saverdisconnect();

// The display interface for graphics start-up: no keys (they belong to
// the screensaver host), nothing drawn by itself.
extern const display saverdisplay;
