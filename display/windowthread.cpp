/*
 * The display's thread answers its opening through a condition variable while the starter blocks,
 * and pictures are copied under a lock of their own.
 */
#include "display/windowthread.h"

int startwindowthread(windowthread& t, void (*run)()) {
    t.stop.store(false);
    t.opened = 1;
    t.thread = std::thread(run);
    std::unique_lock<std::mutex> hold(t.lock);
    // The test of opened also catches an answer that came before this wait began.
    t.answered.wait(hold, [&] { return t.opened != 1; });
    const int result = t.opened;
    hold.unlock();
    // After a failed answer run() must return, or this join waits forever.
    if (result != 0) t.thread.join();
    return result;
}

void answerwindowthread(windowthread& t, int result) {
    {
        std::lock_guard<std::mutex> hold(t.lock);
        t.opened = result;
    }
    t.answered.notify_one();
}

void stopwindowthread(windowthread& t) {
    t.stop.store(true);
    if (t.thread.joinable()) t.thread.join();
}

void holdpicture(heldpicture& p, int width, int height) {
    std::lock_guard<std::mutex> hold(p.lock);
    p.cells.resize(static_cast<std::size_t>(width) * height);
    copyscreen(p.cells.data());
    copypalette(p.palette);
    p.fresh = true;
}

bool freshpicture(heldpicture& p) {
    std::lock_guard<std::mutex> hold(p.lock);
    return p.fresh;
}
