#include "headless/recorder.h"

#include "platform/posix/cpus.h"
#include "platform/posix/signals.h"
#include "record/record.h"
#include "record/snapshot.h"

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

// A generation in flight, in one of the slots of a ring.
enum slotstate {
    FREE,     // to be filled by the automaton's thread
    TOENCODE, // filled; its PNG is to be made
    ENCODING, // a pool thread makes its PNG
    READY     // for the writer
};
struct slot {
    slotstate state = FREE;
    long n = 0;
    snapshot shot; // its screen and palette
    std::vector<unsigned char> png;
};

// Everything the recorder keeps; lock guards it all but the threads.
struct recorderstate {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<slot> ring;
    long filled = 0;  // generations handed over
    long written = 0; // generations written
    bool closing = false;
    bool pngs = false;
    unsigned seed = 0; // the run's, which each PNG names
    recordwriter write = nullptr;
    std::vector<std::thread> pool;
    std::thread writer;
};
recorderstate recorder;

slot& slotof(long k) {
    return recorder.ring[static_cast<std::size_t>(k % static_cast<long>(recorder.ring.size()))];
}

// A pool thread: makes the PNG of any slot that waits for one.
void encoder() {
    std::unique_lock<std::mutex> hold(recorder.lock);
    for (;;) {
        slot* next = nullptr;
        for (long k = recorder.written; k < recorder.filled && next == nullptr; ++k)
            if (slotof(k).state == TOENCODE) next = &slotof(k);
        if (next == nullptr) {
            if (recorder.closing) return;
            recorder.changed.wait(hold);
            continue;
        }
        next->state = ENCODING;
        hold.unlock();
        try {
            const origin from{recorder.seed, next->n, 0};
            encodepng(next->png, next->shot.screen.data(), next->shot.palette.data(), &from);
        } catch (const std::bad_alloc&) {
            next->png.clear(); // the writer tells: no PNG to write
        }
        hold.lock();
        next->state = READY;
        recorder.changed.notify_all();
    }
}

// The writer: each generation in turn, once it is ready.
void writer() {
    std::unique_lock<std::mutex> hold(recorder.lock);
    for (;;) {
        if (recorder.written == recorder.filled) {
            if (recorder.closing) return;
            recorder.changed.wait(hold);
            continue;
        }
        slot& s = slotof(recorder.written);
        if (s.state != READY) {
            recorder.changed.wait(hold);
            continue;
        }
        hold.unlock();
        recorder.write(s.n, s.shot.screen.data(), s.shot.palette.data(), s.png);
        hold.lock();
        s.state = FREE;
        ++recorder.written;
        recorder.changed.notify_all();
    }
}

} // namespace

bool startrecorder(recordwriter write, bool pngs, unsigned seed, std::string& why) {
    const int encoders = pngs ? usablecpus() : 0;
    recorder.write = write;
    recorder.pngs = pngs;
    recorder.seed = seed;
    recorder.closing = false;
    recorder.filled = recorder.written = 0;
    // Enough slots for every encoder and the writer to have one, and one
    // being filled.
    recorder.ring.assign(static_cast<std::size_t>(encoders + 2), slot{});
    // The threads start with the stop signals blocked, and keep them so.
    sigset_t old;
    holdstopsignals(old);
    bool started = true;
    try {
        for (int i = 0; i < encoders; ++i) recorder.pool.emplace_back(encoder);
        recorder.writer = std::thread(writer);
    } catch (const std::system_error& e) {
        why =
            std::string("cannot start the recorder's threads: ") + std::strerror(e.code().value());
        started = false;
    }
    restoresignals(old);
    if (!started) stoprecorder(); // the threads that did start end at once
    return started;
}

void recordgeneration(long n) {
    std::unique_lock<std::mutex> hold(recorder.lock);
    slot& s = slotof(recorder.filled);
    recorder.changed.wait(hold, [&] { return s.state == FREE; });
    // Straight into the slot, unlocked: a free slot is this thread's alone.
    hold.unlock();
    s.n = n;
    takesnapshot(nullptr, s.shot);
    s.png.clear();
    hold.lock();
    s.state = recorder.pngs ? TOENCODE : READY;
    ++recorder.filled;
    recorder.changed.notify_all();
}

void stoprecorder() {
    {
        std::lock_guard<std::mutex> hold(recorder.lock);
        recorder.closing = true;
    }
    recorder.changed.notify_all();
    if (recorder.writer.joinable()) recorder.writer.join();
    for (std::thread& t : recorder.pool) t.join();
    recorder.pool.clear();
}
