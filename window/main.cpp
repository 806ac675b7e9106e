// chromasweep: a full-screen colour cellular automaton. Any key ends it.
#include "display/sdldisplay.h"
#include "driver.h"
#include "platform/stdfds.h"

int main() {
    openstdfds(); // before SDL opens its display connection
    selectdisplay(&sdldisplay);
    return runprogram();
}
