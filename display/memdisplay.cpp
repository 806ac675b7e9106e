/*
 * Opening only reports success, or -1 while the refusal flag is set; closing does nothing.
 */
#include "display/memdisplay.h"

namespace {

bool refuse = false;

int memopen(int, int) {
    return refuse ? -1 : 0;
}
void memnothing() {}
int memtextkey() {
    return -1;
}

} // namespace

const display memorydisplay = {false, memopen, memnothing, memtextkey};

void memorydisplayrefuse(bool on) {
    refuse = on;
}
