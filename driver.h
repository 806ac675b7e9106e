// The program's control flow, shared by chromasweep and chromasweep-headless:
// start-up, the generation loop with its palette schedule and key test, and
// shutdown. The caller picks the display (and the tool fixes the clock and
// scripts the key) before calling it.
#pragma once

#include "automaton/grid.h"

// 0 after a run ended by a key; -1 when graphics start-up failed (the reason
// is on the console) or the cell grid could not be allocated.
// beforekeytest, when given, is called with the grid just before every key
// test (after start-up, then after each generation): the headless tool looks
// at the run there. The program passes nothing.
int runprogram(void (*beforekeytest)(cell** pixel) = nullptr);

// One generation as the program runs it: the next palette (the step after
// *step, which counts 0 to 5: smooth, and random at 0, every sixth), then
// the wrap and the four sweeps. The screensaver's loop runs it too.
void rungeneration(cell** pixel, int* step);
