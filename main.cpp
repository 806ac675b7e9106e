// chromasweep: a full-screen colour cellular automaton. Any key ends it.
#include "driver.h"
#include "platform/sdldisplay.h"
#include "platform/stdfds.h"

int main() {
    openstdfds(); // before SDL opens its display connection
    selectdisplay(&sdldisplay);
    return runprogram();
}
