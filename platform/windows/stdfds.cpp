// The standard descriptors on Windows. A GUI program (as both of ours are:
// the Start menu then opens no console window) has none of its own; started
// from a console, it writes its help, version and errors there, and reads
// its keys from it. Each one still missing is opened on NUL, so that no file
// opened later becomes descriptor 0, 1 or 2.
#include "platform/stdfds.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

bool wasclosed[3] = {false, false, false};

bool isopen(int fd) {
    const intptr_t h = _get_osfhandle(fd);
    return h != -1 && h != -2 && h != 0;
}

} // namespace

int openstdfds() {
    const bool missing = !isopen(0) || !isopen(1) || !isopen(2);
    if (missing && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!isopen(0)) std::freopen("CONIN$", "r", stdin);
        if (!isopen(1)) std::freopen("CONOUT$", "w", stdout);
        if (!isopen(2)) std::freopen("CONOUT$", "w", stderr);
    }
    int result = 0;
    for (int fd = 0; fd < 3; ++fd) {
        if (isopen(fd)) continue;
        wasclosed[fd] = true;
        const int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (null < 0) {
            result = -1;
            continue;
        }
        if (null != fd) {
            _dup2(null, fd);
            _close(null);
        }
    }
    return result;
}

bool stdfdwasclosed(int fd) {
    return fd >= 0 && fd < 3 && wasclosed[fd];
}

bool openatstart(int fd) {
    return fd >= 0 && fd < 3 && !wasclosed[fd];
}

int startdescriptor(dev_t, ino_t, bool) {
    return -1; // outputs are not written on Windows
}
