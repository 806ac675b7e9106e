// The PNG frames of --frames: a folder that holds a PNG of each recorded
// generation, frame-00001.png ..., each named as soon as it is written whole
// (record/output.h's rules for each file). The folder is known by what it
// is: opened once (when planned, or when this run makes it), every frame made
// relative to it, and removed at a failure or a stop only when this run made
// it, it is still that folder, and it is empty. A kind of recording
// (recording.h) whose output is a folder.
#pragma once

#include "record/output.h"

#include <string>
#include <vector>

// Plans the folder for a run of generations recording every every-th, beside
// the other outputs: what can be known before the run (a folder that is
// there or can be made, no other output named as the folder or one of its
// frames as the folder compares names, none of its frames another output or
// a descriptor, no frame of another run in it). 0, or the status (2 bad
// usage, 1 a failure) with the one-line reason.
int planframes(const std::string& folder, long generations, long every,
               const std::vector<const outfile*>& others, std::string& why);

// Makes the planned folder when it is not there yet (remembering that this
// run made it). 0, or the status with why.
int makeframesfolder(std::string& why);

// Writes generation n's frame from its PNG. false with why.
bool writeframesframe(long n, const std::vector<unsigned char>& png, std::string& why);

// Removes the folder when this run made it and it is still that folder and
// empty. Safe in a signal handler.
void removeframesfolder();
