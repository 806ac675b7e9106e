// Text over the SDL window's picture (the explore mode's information line,
// messages, the keys' help and the warning screen): drawn with SDL_ttf in
// the sans-serif font fontconfig finds (DejaVu Sans on Debian), at a size
// that follows the output's real pixels, so it is crisp on a HiDPI screen.
// Only the display thread calls these.
#pragma once

#include <SDL.h>

#include <string>

// What to draw, by place; "" draws nothing there. The panel's lines are
// separated by '\n'; its first line is its heading.
struct overlaytext {
    std::string top;    // a line at the top left
    std::string bottom; // a line at the bottom left
    std::string panel;  // a box in the middle
};

// Draws the text onto the output (outw x outh real pixels); the first call
// finds and opens the font (false, said once on stderr, when there is none:
// then no text is drawn).
bool drawoverlay(SDL_Renderer* renderer, int outw, int outh, const overlaytext& text);
// Frees the textures and the font (before the renderer goes).
void closeoverlay();
