// What every window display shares of its thread (the SDL one and the GDI
// one): the start, at which the thread opens the window and answers whether
// it could while open() waits; the end; and the calm showing's hand-over of
// a picture from the program's thread.
#pragma once

#include "platform/screen.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct windowthread {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex lock; // guards opened
    std::condition_variable answered;
    int opened = 1; // 1 while opening, then 0 (open) or -1 (failed)
};
// Starts run() on a thread of its own and waits for its answer: 0, or -1
// (the thread has ended then).
int startwindowthread(windowthread& t, void (*run)());
// On the thread: how opening went.
void answerwindowthread(windowthread& t, int result);
// Asks the thread to end, and waits for it.
void stopwindowthread(windowthread& t);

// A picture handed over (screen and palette memory as they were at a
// generation's end), and whether it is new.
struct heldpicture {
    std::mutex lock; // guards the rest
    std::vector<std::uint8_t> cells;
    std::uint8_t palette[PALETTEBYTES] = {};
    bool fresh = false;
};
// On the program's thread: the screen (width x height) and palette now.
void holdpicture(heldpicture& p, int width, int height);
bool freshpicture(heldpicture& p);
