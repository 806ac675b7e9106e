// One list of key codes: a key gives the same code from the window's SDL
// mapping and the page's key names, and a modifier alone none.
#include "display/sdldisplay.h"
#include "platform/keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Both mappings are checked against the same expected value in a row, not against each other, so a
// change to only one of them fails here and the message says which side moved.
TEST(keys, TheWindowAndThePageGiveOneCode) {
    // Enter appears twice because the page sends the same name for the main and keypad keys, so
    // both SDL keys must end in KEYENTER. F11 pins the function keys as a run counted from KEYF1:
    // 11 - 1 gives KEYF1 + 10.
    const struct {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        const char* name; // KeyboardEvent.key
        // Letters and digits stand for their own character, 0 means no key at all, and KEYOTHER is
        // a real press without a code of its own, as PrintScreen shows.
        int code;
    } rows[] = {
        {SDLK_a, SDL_SCANCODE_A, "a", 'a'},
        {SDLK_q, SDL_SCANCODE_Q, "q", 'q'},
        {SDLK_1, SDL_SCANCODE_1, "1", '1'},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, " ", KEYSPACE},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, "Enter", KEYENTER},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, "Enter", KEYENTER},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "Escape", KEYESCAPE},
        {SDLK_TAB, SDL_SCANCODE_TAB, "Tab", KEYTAB},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "Backspace", KEYBACKSPACE},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, "ArrowRight", KEYRIGHT},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, "ArrowLeft", KEYLEFT},
        {SDLK_UP, SDL_SCANCODE_UP, "ArrowUp", KEYUP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, "ArrowDown", KEYDOWN},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, "PageDown", KEYPAGEDOWN},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, "Delete", KEYDELETE},
        {SDLK_F1, SDL_SCANCODE_F1, "F1", KEYF1},
        {SDLK_F11, SDL_SCANCODE_F11, "F11", KEYF1 + 10},
        {SDLK_F12, SDL_SCANCODE_F12, "F12", KEYF12},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, "PrintScreen", KEYOTHER},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "Shift", 0},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, "Control", 0},
        {SDLK_LALT, SDL_SCANCODE_LALT, "Alt", 0},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, "CapsLock", 0},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const auto& r : rows) {
        EXPECT_EQ(keyofsdl(r.sym, r.scancode), r.code) << "window: " << r.name;
        EXPECT_EQ(keynamed(r.name), r.code) << "page: " << r.name;
    }
    // names that are no key of the list
    for (const char* name : {"F13", "F0", "Fx", "Unidentified", "ArrowRightX"})
        EXPECT_EQ(keynamed(name), KEYOTHER) << name;
}

} // namespace
