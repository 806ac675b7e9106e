// The program's one random source: 0 to 32767, the ISO C example generator
// (next = next * 1103515245 + 12345 in unsigned 32-bit arithmetic, result
// (next / 65536) % 32768). The grid fill and both palettes draw from it.
// Ours, in a namespace of its own: the C library's rand() is never used.
#pragma once

namespace cs {

enum { RANDMAX = 32767 };

int rand();
void srand(unsigned seed);

// For tests: while set, rand() answers script() instead; nullptr restores the
// generator.
void setrandomscript(int (*script)());

} // namespace cs
