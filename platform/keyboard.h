// The keyboard: a small queue of keystrokes that the display fills from its
// window events (or a test or the headless tool fills directly).
#pragma once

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
