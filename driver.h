// The program's control flow, shared by every front end: start-up, the
// generation loop with its palette schedule and key test, and shutdown. The
// window program, the headless tool and the web page run runprogram(); the
// screensaver runs its own paced loop over startprogram(), seedrun() and
// rungeneration(). The caller picks the display (and the tool fixes the
// clock and scripts the key) before calling it.
#pragma once

#include "automaton/grid.h"

// 0 after a run ended by a key; -1 when graphics start-up failed (the reason
// is on the console) or the cell grid could not be allocated.
// beforekeytest, when given, is called with the grid just before every key
// test (after start-up, then after each generation): the headless tool looks
// at the run there. The program passes nothing.
int runprogram(void (*beforekeytest)(cell** pixel) = nullptr);

// The program's start: the graphics mode, the seed (seed, or with -1 the
// clock's low 16 bits, as the program reads it), the cell grid, the first
// palette and the random fill. 0 when the run can begin; -1 when graphics
// start-up failed (the reason is on the console) or the grid could not be
// allocated (said on stderr after program's name, graphics left).
int startprogram(grid& pixel, const char* program, long seed = -1);

// A fresh start of the automaton with seed: the random source seeded, the
// first smooth palette, the random fill (the screensaver's restart).
void seedrun(cell** pixel, unsigned seed);

// One generation as the program runs it: the next palette (the step after
// *step, which counts 0 to 5: smooth, and random at 0, every sixth), then
// the wrap and the four sweeps. The screensaver's loop runs it too.
void rungeneration(cell** pixel, int* step);
