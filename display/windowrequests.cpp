/*
 * Requests gather in one record under a mutex until the display takes a copy of it. Title changes
 * and switches are events, cleared by the take, while the texts and the cover are states that
 * stay. An atomic flag beside the record tells, without locking, that something was asked since.
 */
#include "display/windowrequests.h"

#include "display/window.h"

#include <algorithm>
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
    // The same text again raises no flag, so it prompts no new showing.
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

std::vector<std::string> panelrows(const std::string& panel) {
    std::vector<std::string> rows;
    for (std::size_t from = 0;;) {
        const std::size_t to = panel.find('\n', from);
        // An empty panel gives one empty row, and a final '\n' adds one.
        rows.push_back(panel.substr(from, to == std::string::npos ? to : to - from));
        if (to == std::string::npos) return rows;
        from = to + 1;
    }
}

int textheight(int outw, int outh) {
    // 1280 x 960 gives min(24, 21) = 21; 640 x 480 gives min(12, 10) = 10, raised to 12.
    return std::max(12, std::min(outh / 40, outw / 60));
}
