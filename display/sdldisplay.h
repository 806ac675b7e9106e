// The SDL2 display: the window of display/window.h on Linux (see
// sdldisplay.cpp), and what only it has.
#pragma once

// The key code (platform/keyboard.h) of an SDL key, by its SDL_Keycode and
// SDL_Scancode; 0 for a modifier alone. The window's mapping.
int keyofsdl(int sym, int scancode);

#include "display/window.h"

// The screensaver's way (call before the display opens): the compositor or
// X server may go idle while it shows (as a screensaver must, to learn of
// the user's return), and a click or a pointer movement of more than a few
// pixels ends the run as a key does. windowed: a window of its own instead
// of full screen, for trying it out.
void sdlsaver(bool windowed);
