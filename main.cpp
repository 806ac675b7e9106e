// chromasweep: a full-screen colour cellular automaton. Any key ends it.
#include "driver.h"
#include "platform/sdldisplay.h"

int main() {
    selectdisplay(&sdldisplay);
    return runprogram();
}
