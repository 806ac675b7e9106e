// The bookkeeping both halves share: the outputs that hold a descriptor or
// a file, changed only under a stophold, so that stopnow(), run from a signal
// handler on another thread, always finds it whole; and the names of open
// descriptors.
#pragma once

#include "record/output.h"

#include <csignal>
#include <string>

// While one lives, this thread holds the stop signals off and may change the
// bookkeeping (the planned list, an output's temporary name and folder);
// once a stop has begun, a new one waits for the process to end.
struct stophold {
    stophold();
    ~stophold();
    stophold(const stophold&) = delete;
    stophold& operator=(const stophold&) = delete;
    sigset_t old;
};

// The output is planned (it may hold a descriptor or a file from now on).
void remember(outfile& out);

// A fresh name for a temporary file in a folder (".chromasweep-" and six
// random letters); attempt tells tries apart where no random bytes are had.
std::string tempname(int attempt);

// The probe name made in folder dirfd, which a stop removes (-1 and "": none
// now). Called under a stophold.
void setprobe(int dirfd, const std::string& name);

// /proc/self/fd/N: the kernel's name of descriptor fd.
std::string fdpath(int fd);

// Closes fd when open, and marks it closed.
void closefd(int& fd);
