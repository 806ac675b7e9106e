/*
 * Draws pseudo-random numbers from one shared state that seeding overwrites.
 */
#include "random/random.h"

#include <cstdint>

namespace {
std::uint32_t next = 1;
int (*scripted)() = nullptr;
} // namespace

int cs::rand() {
    // Leaves next untouched, so the sequence later resumes where it stopped.
    if (scripted != nullptr) return scripted();
    next = next * 1103515245u + 12345u;
    return static_cast<int>((next / 65536u) % 32768u);
}

void cs::srand(unsigned seed) {
    next = seed;
}

void cs::setrandomscript(int (*script)()) {
    scripted = script;
}
