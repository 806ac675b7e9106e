#include "platform/display.h"

#include "display/memdisplay.h"

namespace {

// The display in force: the memory display until another is selected.
const display* selected = &memorydisplay;

} // namespace

void selectdisplay(const display* d) {
    selected = d;
}
const display* currentdisplay() {
    return selected;
}
