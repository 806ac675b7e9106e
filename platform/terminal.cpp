#include "platform/terminal.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace {

int readbyte() {
    unsigned char c = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return -1; // end of input or an error: there is no key to wait for
    }
}

} // namespace

int terminalkey() {
    termios saved;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return readbyte();
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    const int c = readbyte();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return c;
}
