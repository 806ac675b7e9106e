// The CPUs this process may run on (its affinity mask), at least 1: what the
// threads that share out work size themselves by. Inline, for the video
// module too, which has nothing else of the program.
#pragma once

#include <sched.h>

inline int usablecpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n < 1 ? 1 : n;
}
