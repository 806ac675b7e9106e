// The explore mode's S on Windows: no PNG library is built for Windows yet
// (Debian has none for mingw-w64), so the picture is not saved; the program
// says so where it would say where it went.
#include "record/savepicture.h"

std::string savepicture(unsigned, long, const unsigned char*, const unsigned char*,
                        std::string& why) {
    why = "cannot be saved: the Windows build has no PNG writer yet";
    return "";
}
