#include "display/windowrequests.h"

#include "display/window.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex lock; // guards asked
windowasked asked;
std::atomic<bool> since{false};

} // namespace

windowasked takewindowasked() {
    std::lock_guard<std::mutex> hold(lock);
    windowasked now = asked;
    asked.retitle = false;
    asked.switches = 0;
    since.store(false);
    return now;
}

bool windowaskedsince() {
    return since.load();
}

void windowtitle(const char* title) {
    std::lock_guard<std::mutex> hold(lock);
    asked.title = title;
    asked.retitle = true;
    since.store(true);
}

void windowswitch() {
    std::lock_guard<std::mutex> hold(lock);
    ++asked.switches;
    since.store(true);
}

void windowtext(int place, const std::string& text) {
    std::lock_guard<std::mutex> hold(lock);
    std::string& at = place == TEXTTOP      ? asked.top
                      : place == TEXTBOTTOM ? asked.bottom
                                            : asked.panel;
    if (at == text) return;
    at = text;
    since.store(true);
}

void windowcover(bool on) {
    std::lock_guard<std::mutex> hold(lock);
    if (asked.cover == on) return;
    asked.cover = on;
    since.store(true);
}
