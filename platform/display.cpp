#include "platform/display.h"

namespace {

// Until a front end (or a test) selects its display: none, which can show
// no mode and gives no keys.
int noopen(int, int) {
    return -1;
}
void noclose() {}
int nokey() {
    return -1;
}
const display nodisplay = {false, noopen, noclose, nokey};

const display* selected = &nodisplay;

} // namespace

void selectdisplay(const display* d) {
    selected = d != nullptr ? d : &nodisplay;
}
const display* currentdisplay() {
    return selected;
}
