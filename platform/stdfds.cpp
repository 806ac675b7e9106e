#include "platform/stdfds.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool wasclosed[3] = {false, false, false};

} // namespace

int openstdfds() {
    int result = 0;
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        wasclosed[fd] = true;
        // The lowest free descriptor is fd itself: 0..fd-1 are open by now.
        const int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got != fd) {
            if (got >= 0) close(got);
            result = -1;
        }
    }
    return result;
}

bool stdfdwasclosed(int fd) {
    return fd >= 0 && fd < 3 && wasclosed[fd];
}
