// The memory-only display: no window, nothing shown. The screen memory and
// the palette are still kept by the graphics layer and can be read back;
// keystrokes are scripted through pushkey() and setbioskeyhook().
// Used by the tests and the headless tool, and the display in force until
// another is selected.
#pragma once

#include "platform/display.h"
#include "platform/graph.h" // its test hooks, for the tests that use this display

extern const display memorydisplay;

// While on, the memory display refuses to open, as a card that cannot show
// the mode does.
void memorydisplayrefuse(bool on);
