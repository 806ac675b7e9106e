// One key from the console without echo (conio's _getch), or one byte of
// standard input when that is no console.
#include "platform/terminal.h"

#include <conio.h>
#include <io.h>

#include <cstdio>

int terminalkey() {
    if (_isatty(0)) return _getch();
    const int c = std::getchar();
    return c == EOF ? -1 : c;
}

void restoreterminal() {} // _getch leaves the console as it was
