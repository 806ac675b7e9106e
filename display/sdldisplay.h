// The SDL2 display: a full-screen window (see sdldisplay.cpp).
#pragma once

// The key code (platform/keyboard.h) of an SDL key, by its SDL_Keycode and
// SDL_Scancode; 0 for a modifier alone. The window's mapping.
int keyofsdl(int sym, int scancode);

#include "platform/display.h"

extern const display sdldisplay;

// The screensaver's way (call before the display opens): the compositor or
// X server may go idle while it shows (as a screensaver must, to learn of
// the user's return), and a click or a pointer movement of more than a few
// pixels ends the run as a key does. windowed: a window of its own instead
// of full screen, for trying it out.
void sdlsaver(bool windowed);

// Calm showing: from now on the window shows only the pictures handed over
// by sdlshow(), not screen memory as it changes (call before the display
// opens).
void sdlshowonly();
// On the program's thread, between generations: hands the screen and palette
// as they are now to the window, which shows that picture until the next.
void sdlshow();
