#include "platform/terminal.h"

#include <atomic>
#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's own settings while terminalkey() has it in raw mode.
termios saved;
std::atomic<bool> raw{false};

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
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return readbyte();
    termios keys = saved;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    raw.store(true);
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    const int c = readbyte();
    restoreterminal();
    return c;
}

void restoreterminal() {
    if (raw.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
