// The window's share of the explore mode (--explore, --warning): the driver
// steers the run (explore.h); this shows what it leaves (the information
// line, the keys, the warning screen, the title), saves pictures and
// switches between full screen and a window.
#pragma once

// The run of seed (NOSEED: the clock's), calm or not, from the warning
// screen or at once; the program's status.
int explorewindow(long seed, bool calm, bool warning);

// The window's title for the run of seed, "chromasweep (seed S)" (the plain
// run's too): task switchers show which run it is.
void seedtitle(unsigned seed);
