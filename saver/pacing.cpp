/*
 * Runs the automaton in frames against a steady clock and waits out the time between them. The
 * caller supplies the drawing and the waiting, so one loop serves both X and Wayland. Where keys
 * end the run, keywait is the wait.
 */
#include "saver/pacing.h"

#include "platform/clock.h"
#include "platform/keyboard.h"

#include <algorithm>
#include <thread>

void paceframes(run& r, const saverpace& pace, bool (*stopped)(), void (*show)(),
                int (*wait)(int ms)) {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    for (;;) {
        for (long k = 0; k < pace.every && !stopped(); ++k) {
            if (pace.restart > 0 && r.generation == pace.restart) seedrun(r, r.seed + 1);
            rungeneration(r);
        }
        // A stop in mid-frame leaves before show, so a partly advanced frame is never drawn.
        if (stopped()) return;
        show();
        const auto now = clock::now();
        next = nextdue(next, std::chrono::microseconds(pace.delay), now, clock::duration::zero());
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
        if (wait(static_cast<int>(left.count())) != 0) return;
    }
}

int keywait(int ms, bool (*stopped)()) {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Looked at before the time, so a wait of 0 ms still notices a key.
        if (bioskey(1) != 0) return 1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now());
        if (left.count() <= 0 || stopped()) return 0;
        // Short naps let a key or a stop be noticed within about 10 ms.
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
}
