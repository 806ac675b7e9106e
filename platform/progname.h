// The name the running program goes by in its messages ("chromasweep",
// "chromasweep-headless", "chromasweep-saver"): set once by each front
// end's main, read by every message of shared code (the driver, the
// displays, the option parser).
#pragma once

void setprogramname(const char* name);
const char* programname(); // "chromasweep" until set
