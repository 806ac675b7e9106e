// The calendar clock that seeds the random source (the headless tool and the
// tests fix its reading; the program reads the real clock), and the pacing
// of frames on a fixed schedule.
#pragma once

#include <chrono>
#include <ctime>

namespace cs {
std::time_t time(std::time_t* out);
} // namespace cs

void fixclock(std::time_t reading); // every later cs::time() answers reading
void unfixclock();

// Frames on a fixed schedule: the frame after the one due at next is due a
// period later, however long that one took, so the rate never goes above
// what the period says. When that falls more than slack behind now, the
// schedule starts again at now: no burst of frames to catch up.
inline std::chrono::steady_clock::time_point nextdue(std::chrono::steady_clock::time_point next,
                                                     std::chrono::steady_clock::duration period,
                                                     std::chrono::steady_clock::time_point now,
                                                     std::chrono::steady_clock::duration slack) {
    next += period;
    return next < now - slack ? now : next;
}
