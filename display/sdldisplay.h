// The SDL2 display: a full-screen window (see sdldisplay.cpp).
#pragma once

// The key code (platform/keyboard.h) of an SDL key, by its SDL_Keycode and
// SDL_Scancode; 0 for a modifier alone. The window's mapping.
int keyofsdl(int sym, int scancode);

#include "platform/display.h"

extern const display sdldisplay;

// Calm showing: from now on the window shows only the pictures handed over
// by sdlshow(), not screen memory as it changes (call before the display
// opens).
void sdlshowonly();
// On the program's thread, between generations: hands the screen and palette
// as they are now to the window, which shows that picture until the next.
void sdlshow();
