// The keyboard: a small queue of keystrokes that the display fills from its
// window events (or a test or the headless tool fills directly).
#pragma once

// Key codes, one list for every display (the window's SDL keys and the
// page's key names map into it, so a key gives the same code everywhere): a
// key that types a character gives its code, 1 to 255 (letters as typed,
// digits, Space 32, Enter 13, Escape 27, Tab 9, Backspace 8); the keys that
// type none have codes from KEYUP on; KEYOTHER is any other key. A modifier
// pressed alone is no keystroke.
enum keycode {
    KEYBACKSPACE = 8,
    KEYTAB = 9,
    KEYENTER = 13,
    KEYESCAPE = 27,
    KEYSPACE = 32,
    KEYUP = 0x100,
    KEYDOWN,
    KEYLEFT,
    KEYRIGHT,
    KEYHOME,
    KEYEND,
    KEYPAGEUP,
    KEYPAGEDOWN,
    KEYINSERT,
    KEYDELETE,
    KEYF1,
    KEYF12 = KEYF1 + 11,
    KEYOTHER = 0x1ff
};

// The code of a key as a browser names it (KeyboardEvent.key: "a", "Enter",
// "ArrowRight", "F11", ...); 0 for a modifier alone ("Shift", "Control",
// ...). The page's mapping.
int keynamed(const char* name);

// cmd 1: the code of the keystroke waiting (never 0), or 0 when none waits;
// it does not wait and leaves the keystroke waiting. cmd 0: takes a keystroke,
// waiting for one, like getch().
int bioskey(int cmd);

// Takes one keystroke without echo, waiting if none is waiting. While
// graphics is active keys come from the display; otherwise from the text
// console (a terminal, or a byte of standard input). -1 at end of input.
// Standard output is flushed first, so every message shows before the wait.
int getch();

// Puts a keystroke (a non-zero code) into the queue.
void pushkey(int code);
int keyswaiting();
void clearkeys();

// Called by every bioskey(1) before it looks at the queue; it may pushkey().
// For tests and the headless tool, which script the keyboard. nullptr: none.
void setbioskeyhook(void (*hook)());

// Called while getch() waits for a keystroke, instead of sleeping: for a
// display whose keys arrive only when the program gives way (the web page,
// which gives way to the browser there). nullptr: none.
void setkeywaithook(void (*hook)());
