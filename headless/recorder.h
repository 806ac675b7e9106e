// Recording beside the automaton. The automaton's thread hands each recorded
// generation's screen and palette over (a copy) and goes on, as the window
// program hands frames to its display thread; a writer thread writes them in
// order (the GIF's and the video's encoders, the frames' files), and a small
// pool of threads, one for each CPU the process may use, encodes the frames'
// PNGs side by side. At most a few generations are in flight: the automaton
// waits when the writer is that far behind, so memory stays bounded.
//
// Stop signals never reach these threads (they block them): the tool's
// handler runs on the automaton's thread and ends the process at once.
#pragma once

#include <string>
#include <vector>

// What the writer does with generation n's screen and palette: png holds its
// PNG when frames were asked for, else it is empty. On the writer's thread.
using recordwriter = void (*)(long n, const unsigned char* screen, const unsigned char* palette,
                              const std::vector<unsigned char>& png);

// Starts the threads; with pngs, the pool encodes each generation's PNG
// first (each naming seed and its generation). false, with why, when the
// system refuses a thread (none runs then).
bool startrecorder(recordwriter write, bool pngs, unsigned seed, std::string& why);
// Hands generation n over (a copy of screen and palette memory as they are
// now), waiting while the recorder is full.
void recordgeneration(long n);
// Waits until everything handed over is written, then ends the threads.
void stoprecorder();
