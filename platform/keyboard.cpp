// The keystroke queue. The display thread fills it from window events, the
// program's thread takes from it: a mutex guards it and a condition variable
// wakes a getch() that waits.
#include "platform/keyboard.h"

#include "platform/display.h"
#include "platform/screen.h"
#include "platform/stopsignals.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

enum { QUEUESIZE = 32 };
enum { ESCAPE = 27 };

// The queue: codes from head on, count of them; guarded by lock.
struct keyqueue {
    std::mutex lock;
    std::condition_variable arrived;
    int codes[QUEUESIZE];
    int head = 0;
    int count = 0;
};
keyqueue queue;
void (*bioskeyhook)() = nullptr;
void (*keywaithook)() = nullptr;

// A stop signal is a keystroke (ESC), so the run ends through its shutdown.
void stopaskey() {
    if (takestopsignal()) pushkey(ESCAPE);
}

} // namespace

void pushkey(int code) {
    if (code == 0) return;
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        if (queue.count == QUEUESIZE) return; // a full buffer drops keys, as a BIOS does
        queue.codes[(queue.head + queue.count) % QUEUESIZE] = code;
        ++queue.count;
    }
    queue.arrived.notify_one();
}

int keyswaiting() {
    std::lock_guard<std::mutex> hold(queue.lock);
    return queue.count;
}

void clearkeys() {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.head = queue.count = 0;
}

void setbioskeyhook(void (*hook)()) {
    bioskeyhook = hook;
}

void setkeywaithook(void (*hook)()) {
    keywaithook = hook;
}

int bioskey(int cmd) {
    if (cmd != 1) return getch();
    if (bioskeyhook != nullptr) bioskeyhook();
    stopaskey();
    std::lock_guard<std::mutex> hold(queue.lock);
    return queue.count ? queue.codes[queue.head] : 0;
}

int getch() {
    std::fflush(stdout);
    stopaskey();
    std::unique_lock<std::mutex> hold(queue.lock);
    if (queue.count == 0) {
        if (!graphactive()) {
            hold.unlock();
            return currentdisplay()->textkey();
        }
        if (!currentdisplay()->keys) return -1; // nothing will ever arrive
        while (queue.count == 0) {
            if (keywaithook != nullptr) {
                hold.unlock();
                keywaithook();
                hold.lock();
                continue;
            }
            queue.arrived.wait_for(hold, std::chrono::milliseconds(50));
            if (queue.count == 0) {
                hold.unlock();
                stopaskey();
                hold.lock();
            }
        }
    }
    const int c = queue.codes[queue.head];
    queue.head = (queue.head + 1) % QUEUESIZE;
    --queue.count;
    return c;
}

int keynamed(const char* name) {
    static const char* const modifiers[] = {"Shift",  "Control",  "Alt",     "AltGraph",   "Meta",
                                            "OS",     "CapsLock", "NumLock", "ScrollLock", "Fn",
                                            "FnLock", "Hyper",    "Super"};
    static const struct {
        const char* name;
        int code;
    } named[] = {{"Backspace", KEYBACKSPACE}, {"Tab", KEYTAB},
                 {"Enter", KEYENTER},         {"Escape", KEYESCAPE},
                 {"ArrowUp", KEYUP},          {"ArrowDown", KEYDOWN},
                 {"ArrowLeft", KEYLEFT},      {"ArrowRight", KEYRIGHT},
                 {"Home", KEYHOME},           {"End", KEYEND},
                 {"PageUp", KEYPAGEUP},       {"PageDown", KEYPAGEDOWN},
                 {"Insert", KEYINSERT},       {"Delete", KEYDELETE}};
    for (const char* m : modifiers)
        if (std::strcmp(name, m) == 0) return 0;
    for (const auto& k : named)
        if (std::strcmp(name, k.name) == 0) return k.code;
    // "F1" to "F12"
    if (name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
        const int n = std::atoi(name + 1);
        if (n >= 1 && n <= 12 && std::strlen(name) == (n < 10 ? 2u : 3u)) return KEYF1 + n - 1;
    }
    // One character: its code (as the window gives a character it types).
    const auto c = static_cast<unsigned char>(name[0]);
    if (c != 0 && name[1] == '\0') return c;
    return KEYOTHER;
}
