#include "platform/keyboard.h"

#include "platform/display.h"

#include <cstdio>

namespace {

enum { QUEUESIZE = 32 };
int queue[QUEUESIZE];
int head = 0;
int count = 0;
void (*bioskeyhook)() = nullptr;

int take() {
    const int c = queue[head];
    head = (head + 1) % QUEUESIZE;
    --count;
    return c;
}

} // namespace

void pushkey(int code) {
    if (count == QUEUESIZE || code == 0) return; // a full buffer drops keys, as a BIOS does
    queue[(head + count) % QUEUESIZE] = code;
    ++count;
}

int keyswaiting() {
    return count;
}

void clearkeys() {
    head = count = 0;
}

void setbioskeyhook(void (*hook)()) {
    bioskeyhook = hook;
}

int bioskey(int cmd) {
    if (cmd != 1) return getch();
    if (bioskeyhook != nullptr) bioskeyhook();
    if (count == 0 && graphactive()) currentdisplay()->poll();
    return count ? queue[head] : 0;
}

int getch() {
    std::fflush(stdout);
    if (count) return take();
    const display* d = currentdisplay();
    if (!graphactive()) return d->textkey();
    while (count == 0) {
        d->poll();
        if (count == 0 && d->wait() != 0) return -1;
    }
    return take();
}
