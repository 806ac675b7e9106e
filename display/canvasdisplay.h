// The web page's display: the screen memory shown through the palette on a
// canvas, placed and scaled as the program's window is. The page has one
// thread, so the program gives way to the browser at every key test
// (canvasyield); the browser then presents, at its own frame rate, in its
// animation-frame callbacks, never from the key test itself.
#pragma once

#include "platform/display.h"

extern const display canvasdisplay;

// Gives way to the browser: events run (keys arrive), a frame is presented
// when one is due. While the page is hidden it waits until it is shown.
void canvasyield();

// Presents the screen memory now (the last picture of a run that stops).
void canvaspresent();
