// What the program's thread asks of its window while it shows (display/
// window.h's windowtitle, windowswitch, windowtext, windowcover), kept here
// once for every system's display, which takes it up on its own thread at
// each frame.
#pragma once

#include <string>
#include <vector>

struct windowasked {
    std::string title;              // "" for the program's name
    bool retitle = false;           // the title changed since the last take
    int switches = 0;               // full screen <-> window, asked since the last take
    std::string top, bottom, panel; // the text over the picture
    bool cover = false;             // the picture black behind the text
};

// What is asked now; the title's change and the switches count once: the
// next take has them only if asked again.
windowasked takewindowasked();
// Whether anything was asked since the last take (a calm window, which
// shows a picture only when a new one comes, shows it at once then).
bool windowaskedsince();

// How every window draws the text: the panel's rows (split at '\n'); the
// text's height in pixels on an output of outw x outh real pixels (about
// 40 rows to its height, never under 12), and the padding around it.
std::vector<std::string> panelrows(const std::string& panel);
int textheight(int outw, int outh);
inline int textpadding(int height) {
    return height / 3 > 4 ? height / 3 : 4;
}
