// One key from the text console without echo: from the terminal in raw mode
// (restored afterwards), or one byte of standard input when that is no
// terminal. -1 at end of input; never waits on a closed input.
#pragma once

int terminalkey();

// Puts the terminal back as it was if terminalkey() has it in raw mode now
// (a process that must end at once calls it first).
void restoreterminal();
