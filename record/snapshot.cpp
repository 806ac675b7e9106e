#include "record/snapshot.h"

#include "platform/screen.h"

#include <cstring>

namespace {

// Copies the grid's cells, column by column, into out (GRIDWIDTH * GRIDHEIGHT bytes).
void copygrid(cell* const* pixel, unsigned char* out) {
    for (int x = 0; x < GRIDWIDTH; ++x) std::memcpy(out + x * GRIDHEIGHT, pixel[x], GRIDHEIGHT);
}

} // namespace

void takesnapshot(cell* const* pixel, snapshot& s) {
    if (pixel != nullptr) {
        s.grid.resize(GRIDWIDTH * GRIDHEIGHT);
        copygrid(pixel, s.grid.data());
    }
    s.screen.resize(GRIDWIDTH * GRIDHEIGHT);
    copyscreen(s.screen.data());
    s.palette.resize(PALETTEBYTES);
    copypalette(s.palette.data());
}
