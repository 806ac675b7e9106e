/*
 * Holds the caller's pointer, not a copy: the string must stay alive.
 */
#include "platform/progname.h"

namespace {
const char* name = "chromasweep";
}

void setprogramname(const char* n) {
    name = n;
}

const char* programname() {
    return name;
}
