// What shows the screen memory and where keystrokes come from.
//
// The graphics layer (graph.h) keeps the screen memory and the palette; a
// display only looks at them. Five displays exist, one file each in
// display/: the program's window (window.h: SDL2 on Linux, GDI on
// Windows), the memory display
// (memdisplay.h) of the tests and the headless tool, the screensaver's X
// window (saverdisplay.h) and the web page's canvas (canvasdisplay.h). One is
// chosen with selectdisplay() before initgraph, by the front end's main or
// a test's fixture; until then there is none (no mode can be shown), so the
// platform needs nothing of display/. What they share in making a picture
// is in display/picture.h.
#pragma once

struct display {
    // Whether keystrokes arrive by themselves while graphics is active (from
    // the display's own thread); if not, getch() has nothing to wait for.
    bool keys;
    // Opens a width x height picture. 0 on success; otherwise the display can
    // show no such mode (the driver then ends the program). From then on the
    // display shows screen memory through the palette by itself.
    int (*open)(int width, int height);
    // Stops showing and closes; the screen memory stays as it is.
    void (*close)();
    // Reads one key from the text console without echo, or -1 at end of input.
    int (*textkey)();
};

// The display registry (display.cpp): the one initgraph opens.
void selectdisplay(const display* d);
const display* currentdisplay();
