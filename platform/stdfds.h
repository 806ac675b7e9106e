// Standard input, output and error for every program: each that is closed at
// start is opened on /dev/null before anything else opens a file, so that no
// later file, socket or display connection is given descriptor 0, 1 or 2 (a
// library printing to "standard error" would then write into it).
#pragma once

// Call first in main. Returns 0, or -1 when /dev/null cannot be opened (the
// descriptors left closed are then still closed).
int openstdfds();

// Whether descriptor fd (0, 1 or 2) was closed when the program started.
bool stdfdwasclosed(int fd);
