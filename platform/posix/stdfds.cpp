#include "platform/stdfds.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

namespace {

bool wasclosed[3] = {false, false, false};

// The descriptors open at start (after the fill): number and identity.
enum { MAXSTART = 256 };
struct startfd {
    int fd;
    dev_t dev;
    ino_t ino;
};
startfd start[MAXSTART];
int nstart = 0;

void note(int fd) {
    struct stat st;
    if (nstart < MAXSTART && fstat(fd, &st) == 0) start[nstart++] = {fd, st.st_dev, st.st_ino};
}

// Every descriptor open now, from the kernel's list; without /proc, the
// standard three.
void noteall() {
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) {
        for (int fd = 0; fd < 3; ++fd) note(fd);
        return;
    }
    const int own = dirfd(d);
    while (const dirent* e = readdir(d)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || fd == own) continue;
        note(static_cast<int>(fd));
    }
    closedir(d);
    // In descriptor order: standard output and error are looked at first.
    for (int i = 1; i < nstart; ++i)
        for (int j = i; j > 0 && start[j - 1].fd > start[j].fd; --j) {
            const startfd t = start[j];
            start[j] = start[j - 1];
            start[j - 1] = t;
        }
}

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
    noteall();
    return result;
}

bool stdfdwasclosed(int fd) {
    return fd >= 0 && fd < 3 && wasclosed[fd];
}

bool openatstart(int fd) {
    if (stdfdwasclosed(fd)) return false;
    for (int i = 0; i < nstart; ++i)
        if (start[i].fd == fd) return true;
    return false;
}

int startdescriptor(dev_t dev, ino_t ino, bool filled) {
    for (int pass : {1, 2, 0, 3}) // 3: the rest
        for (int i = 0; i < nstart; ++i) {
            const startfd& s = start[i];
            if ((pass < 3 ? s.fd != pass : s.fd < 3) || s.dev != dev || s.ino != ino) continue;
            if (!stdfdwasclosed(s.fd) || filled) return s.fd;
        }
    return -1;
}
