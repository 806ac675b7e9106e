// The descriptors a program is given. Standard input, output and error: each
// that is closed at start is opened on /dev/null before anything else opens
// a file, so that no later file, socket or display connection is given
// descriptor 0, 1 or 2 (a library printing to "standard error" would then
// write into it). Every descriptor open at start is noted as it was then, so
// that an output can be known by what it is (its device and inode), however
// its name is spelled.
#pragma once

#include <sys/types.h>

// Call first in main. Returns 0, or -1 when /dev/null cannot be opened (the
// descriptors left closed are then still closed).
int openstdfds();

// Whether descriptor fd (0, 1 or 2) was closed when the program started.
bool stdfdwasclosed(int fd);

// Whether descriptor fd was open when the program started (a standard one
// closed then and filled with /dev/null was not).
bool openatstart(int fd);

// The descriptor that was open at start on the file with this device and
// inode (standard output first, then standard error, then the others in
// order), or -1. With filled, a standard descriptor closed at start counts
// too, as the /dev/null that fills it.
int startdescriptor(dev_t dev, ino_t ino, bool filled = false);
