// The memory-only display: no window, nothing shown. The screen memory and
// the palette are still kept by the graphics layer and can be read back;
// keystrokes are scripted through pushkey() and setbioskeyhook().
// Used by the tests and the headless tool, and the display in force until
// another is selected.
#pragma once

#include "platform/display.h"

extern const display memorydisplay;

// While on, the memory display refuses to open, as a card that cannot show
// the mode does.
void memorydisplayrefuse(bool on);

// --- for tests --------------------------------------------------------------

// While on, every putpixel is counted (on the slow path); the count starts
// again at 0 when counting is turned on and at initgraph.
void countputpixels(bool on);
long long putpixelcalls();
// While on, the library's allocations at initgraph fail.
void graphsimulatelowmemory(bool on);
// Leaves graphics mode and empties the driver and font tables.
void graphreset();
