/*
 * Switches time requests between the system clock and a stored reading.
 */
#include "platform/clock.h"

namespace {
bool fixed = false;
std::time_t fixedreading = 0;
} // namespace

std::time_t cs::time(std::time_t* out) {
    const std::time_t now = fixed ? fixedreading : std::time(nullptr);
    // A null out is allowed, as with std::time.
    if (out != nullptr) *out = now;
    return now;
}

void fixclock(std::time_t reading) {
    fixed = true;
    fixedreading = reading;
}

void unfixclock() {
    fixed = false;
}
