/*
 * A display that shows nothing; with no keys of its own, getch() on an empty queue returns -1
 * instead of waiting.
 */
#include "platform/memdisplay.h"

namespace {

bool refuse = false;

int memopen(int, int) {
    return refuse ? -1 : 0;
}
void memnothing() {}
int memtextkey() {
    return -1;
}

const display* selected = &memorydisplay;

} // namespace

const display memorydisplay = {false, memopen, memnothing, memtextkey};

void memorydisplayrefuse(bool on) {
    refuse = on;
}

// Keeps only the pointer, so the display must outlive its selection.
void selectdisplay(const display* d) {
    selected = d;
}
const display* currentdisplay() {
    return selected;
}
