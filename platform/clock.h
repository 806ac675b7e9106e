// The calendar clock that seeds the random source. The headless tool and the
// tests fix its reading; the program reads the real clock.
#pragma once

#include <ctime>

namespace cs {
std::time_t time(std::time_t* out);
} // namespace cs

void fixclock(std::time_t reading); // every later cs::time() answers reading
void unfixclock();
