// The web page's display: the screen memory shown through the palette on a
// canvas, placed and scaled as the program's window is. The program runs in
// a Web Worker and gives way at every key test (canvasyield); the page's
// main thread presents at the browser's own frame rate, asking the worker
// for a picture, which it answers at that give-way.
#pragma once

#include "platform/display.h"

extern const display canvasdisplay;

// Gives way to the worker's events: keys arrive, a picture asked for is
// sent. While the page is hidden it waits until it is shown.
void canvasyield();

// Sends the page the screen memory now (the last picture of a run that stops).
void canvaspresent();
