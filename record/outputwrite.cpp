// How an output is written: whole or not at all (an unnamed file linked in
// at the end, or a temporary one renamed), the old file's attributes kept;
// and the bookkeeping that a stop signal cleans up from (see output.h).
#include "record/output.h"

#include "record/outputbooks.h"

#include "platform/posix/signals.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <sched.h>

namespace {

// Every output holding a descriptor or a file: a fixed table, since nothing
// may allocate while the stop signals are held off (a stop handler that
// interrupted an allocation on another thread would wait for it for ever).
// Six outputs and the frame being written are the most a run plans at once.
outfile* planned[64];
std::size_t nplanned = 0;

// The bookkeeping (the planned list, temporary names, folders) changes
// under books, one thread at a time, with the stop signals held off in that
// thread; stopnow(), run from a signal handler on another thread, says it is
// stopping and waits while editing says a change is under way; a change that
// would start after that never does (its thread waits for the process to
// end), so the handler always finds the bookkeeping whole.
std::mutex books;
std::atomic<int> editing{0};
std::atomic<bool> stopping{false};

void forget(outfile& out) {
    stophold hold;
    nplanned = static_cast<std::size_t>(std::remove(planned, planned + nplanned, &out) - planned);
}

// The probe name a folder is asked with (see foldscase), while it exists.
int probedir = -1;
char probe[64];

} // namespace

// A fresh name for a temporary file: ".chromasweep-" and six letters from
// the kernel's random bytes (never the automaton's seeded source, which would
// change the pictures); where it has none to give, from the clock and the
// attempt (whoever uses the name makes it with O_EXCL or fails on EEXIST).
std::string tempname(int attempt) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char r[6];
    if (getrandom(r, sizeof r, GRND_NONBLOCK) != sizeof r) {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        unsigned long long v = static_cast<unsigned long long>(t.tv_nsec) * 131u + attempt;
        for (unsigned char& c : r) c = static_cast<unsigned char>(v), v = v / 62 + 7919;
    }
    std::string temp = ".chromasweep-";
    for (unsigned char c : r) temp += letters[c % 62];
    return temp;
}

void setprobe(int dirfd, const std::string& name) {
    probedir = dirfd;
    std::snprintf(probe, sizeof probe, "%s", name.c_str());
}

namespace {

// Opens the file an atomic output is written into, in its folder, made with
// mode: an unnamed one (O_TMPFILE) where the file system and /proc allow
// linking it in later, else a named temporary file.
int opentemp(outfile& out, unsigned mode) {
    const int fd = openat(out.dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        if (access(fdpath(fd).c_str(), F_OK) == 0) {
            out.tmpfd = fcntl(fd, F_DUPFD_CLOEXEC, 3); // kept for the link
            if (out.tmpfd >= 0) return fd;
        }
        close(fd);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = tempname(attempt);
        const int named =
            openat(out.dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (named >= 0) {
            stophold hold;
            out.temp.swap(temp);
            return named;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// What a replacement takes over from the file it replaces: owner and group
// where this process may give them (root, or a group of its own; else its
// own, as a shell's > would leave them), then mode and ACL, then the other
// extended attributes; never a setuid or setgid bit. Best effort: a file
// system without ACLs or attributes keeps the mode alone.
void takeover(const outfile& out, int fd) {
    if (fchown(fd, static_cast<uid_t>(out.uid), static_cast<gid_t>(out.gid)) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(out.gid)) != 0) {
    }
    // The old file, reopened where it lives (and known by its inode).
    const int flags = O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    int old = openat(out.dirfd, out.base.c_str(), O_RDONLY | flags);
    if (old < 0) old = openat(out.dirfd, out.base.c_str(), O_WRONLY | flags);
    struct stat was, now;
    if (old >= 0 && (fstat(out.pathfd, &was) != 0 || fstat(old, &now) != 0 ||
                     was.st_dev != now.st_dev || was.st_ino != now.st_ino)) {
        close(old);
        old = -1;
    }
    if (old < 0 || perm_copy_fd(out.name.c_str(), old, out.name.c_str(), fd, nullptr) != 0)
        fchmod(fd, out.mode);
    if (old >= 0) {
        attr_copy_fd(out.name.c_str(), old, out.name.c_str(), fd, nullptr, nullptr);
        close(old);
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && (st.st_mode & (S_ISUID | S_ISGID))) fchmod(fd, st.st_mode & 01777);
}

// Gives a finished unnamed file a temporary name in its folder, so that it
// can be renamed over the real one. false with errno set when it cannot.
bool linktemp(outfile& out) {
    if (out.tmpfd < 0) return true; // a named temporary file already
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = tempname(attempt);
        bool linked = false;
        const std::string from = fdpath(out.tmpfd);
        {
            stophold hold;
            linked =
                linkat(AT_FDCWD, from.c_str(), out.dirfd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (linked) out.temp.swap(temp);
        }
        if (linked) {
            closefd(out.tmpfd);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void removetemp(outfile& out) {
    {
        stophold hold;
        if (!out.temp.empty() && out.dirfd >= 0) unlinkat(out.dirfd, out.temp.c_str(), 0);
        out.temp.clear();
        if (out.claimed && out.dirfd >= 0) unlinkat(out.dirfd, out.base.c_str(), 0);
        out.claimed = false;
    }
    closefd(out.tmpfd); // an unnamed file is gone with its last descriptor
    out.finished = false;
}

// Gives a finished new output its name without ever replacing what is
// there: the unnamed file is linked in; a named temporary is renamed with
// RENAME_NOREPLACE, or else linked and its temporary name removed, or, where
// the file system offers neither (FUSE's vfat), renamed over a placeholder
// of its own taken with O_EXCL (a stop in between removes it). false with
// errno set (EEXIST: the name is taken).
bool namenew(outfile& out) {
    if (out.tmpfd >= 0) {
        if (linkat(AT_FDCWD, fdpath(out.tmpfd).c_str(), out.dirfd, out.base.c_str(),
                   AT_SYMLINK_FOLLOW) != 0)
            return false;
        closefd(out.tmpfd);
        return true;
    }
    int error = 0;
    bool named = false;
    {
        stophold hold;
        named = renameat2(out.dirfd, out.temp.c_str(), out.dirfd, out.base.c_str(),
                          RENAME_NOREPLACE) == 0;
        error = errno;
        if (named) out.temp.clear();
    }
    if (named) return true;
    if (error == EEXIST) return errno = error, false;
    if (linkat(out.dirfd, out.temp.c_str(), out.dirfd, out.base.c_str(), 0) == 0) {
        removetemp(out);
        return true;
    }
    if (errno == EEXIST) return false;
    {
        stophold hold;
        const int fd =
            openat(out.dirfd, out.base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        close(fd);
        out.claimed = true;
    }
    {
        stophold hold;
        named = renameat(out.dirfd, out.temp.c_str(), out.dirfd, out.base.c_str()) == 0;
        error = errno;
        if (named) out.temp.clear(), out.claimed = false;
    }
    errno = error;
    return named;
}

// Renames a finished replacement over the file it replaces. false with
// errno set.
bool namereplacement(outfile& out) {
    if (!linktemp(out)) return false;
    // The rename and what it changes in the bookkeeping together, as the
    // stop handler sees them.
    int error = 0;
    bool renamed = false;
    {
        stophold hold;
        renamed = renameat(out.dirfd, out.temp.c_str(), out.dirfd, out.base.c_str()) == 0;
        error = errno;
        if (renamed) out.temp.clear();
    }
    errno = error;
    return renamed;
}

// What a new output was named as, to take it back if a later one fails.
struct madename {
    outfile* out;
    struct stat st;
};

// Why the new output out could not take its name, which is taken (EEXIST):
// by another output of this run (names the folder takes for one), or by a
// file that appeared while the run went on.
std::string takenwhy(const outfile& out, const std::vector<madename>& made) {
    for (const madename& m : made)
        if (sameplace(*m.out, out))
            return "--" + m.out->option + " and --" + out.option + ": " + quoted(m.out->name) +
                   " and " + quoted(out.name) + " are the same file";
    return "cannot write " + quoted(out.name) +
           ": a file of that name appeared while the tool was running";
}

} // namespace

stophold::stophold() {
    holdstopsignals(old);
    books.lock();
    editing.fetch_add(1);
    if (stopping.load()) {
        editing.fetch_sub(1);
        books.unlock();
        for (;;) pause(); // the stop handler ends the process
    }
}

stophold::~stophold() {
    editing.fetch_sub(1);
    books.unlock();
    restoresignals(old);
}

void remember(outfile& out) {
    stophold hold;
    if (nplanned == std::size(planned)) std::abort(); // more outputs at once than a run has
    planned[nplanned++] = &out;
}

std::string fdpath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

void closefd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool openoutput(outfile& out) {
    int fd = -1;
    if (out.kind == OUTDIRECT) {
        if (out.fd < 0) out.fd = open(fdpath(out.pathfd).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (out.fd < 0) return false;
        fd = out.fd;
    } else if (out.kind == OUTATOMIC) {
        // A new file as creat() makes it (the umask, or the folder's default
        // ACL, applies); a replacement private until it has the old one's.
        fd = opentemp(out, out.exists ? 0600 : 0666);
        if (fd < 0) return false;
        if (out.exists) takeover(out, fd);
    } else {
        errno = EINVAL;
        return false;
    }
    out.f = fdopen(fd, "wb");
    if (out.f == nullptr) {
        const int saved = errno;
        if (out.kind == OUTATOMIC) {
            close(fd);
            removetemp(out);
        }
        errno = saved;
        return false;
    }
    if (out.kind == OUTDIRECT) out.fd = -1; // the stream owns it now
    return true;
}

bool finishoutput(outfile& out, bool ok) {
    if (out.f == nullptr) return false;
    int saved = ok ? 0 : (errno ? errno : EIO); // why the caller's write failed
    auto keep = [&](bool step) {
        if (!step && saved == 0) saved = errno ? errno : EIO;
        return step;
    };
    errno = 0;
    ok = ok && keep(std::fflush(out.f) == 0 && !std::ferror(out.f));
    if (out.kind == OUTATOMIC) ok = ok && keep(fsync(fileno(out.f)) == 0);
    if (!ok) __fpurge(out.f); // nothing more goes out: never wait on a reader now
    ok = keep(std::fclose(out.f) == 0) && ok;
    out.f = nullptr;
    if (out.kind == OUTATOMIC) {
        if (ok)
            out.finished = true;
        else
            removetemp(out);
    }
    errno = saved;
    return ok;
}

int commitoutputs(const std::vector<outfile*>& outs, std::string& why) {
    // The new names first: they can be taken back, so a clash among them
    // leaves every old file as it was.
    std::vector<madename> made;
    int status = 0;
    for (outfile* out : outs) {
        if (!out->finished || out->exists || status != 0) continue;
        if (namenew(*out)) {
            out->finished = false;
            madename m{out, {}};
            if (fstatat(out->dirfd, out->base.c_str(), &m.st, AT_SYMLINK_NOFOLLOW) != 0)
                m.st.st_ino = 0;
            made.push_back(m);
            continue;
        }
        why = errno == EEXIST ? takenwhy(*out, made)
                              : "cannot write " + quoted(out->name) + ": " + std::strerror(errno);
        status = 1;
    }
    if (status != 0) {
        // Each name made is taken back while it is still the file made.
        for (const madename& m : made) {
            struct stat now;
            if (m.st.st_ino != 0 &&
                fstatat(m.out->dirfd, m.out->base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                now.st_dev == m.st.st_dev && now.st_ino == m.st.st_ino)
                unlinkat(m.out->dirfd, m.out->base.c_str(), 0);
        }
        for (outfile* out : outs)
            if (out->finished) removetemp(*out);
        return status;
    }
    std::string replaced;
    for (outfile* out : outs) {
        if (!out->finished) continue;
        if (status == 0 && namereplacement(*out)) {
            out->finished = false;
            replaced += (replaced.empty() ? "" : ", ") + quoted(out->name);
            continue;
        }
        if (status == 0) {
            why = "cannot write " + quoted(out->name) + ": " + std::strerror(errno);
            if (!replaced.empty()) why += " (already replaced: " + replaced + ")";
            status = 1;
        }
        removetemp(*out);
    }
    return status;
}

void releaseoutput(outfile& out) {
    if (out.f != nullptr) {
        __fpurge(out.f);
        std::fclose(out.f);
        out.f = nullptr;
    }
    removetemp(out);
    closefd(out.fd);
    forget(out);
    closefd(out.pathfd);
    closefd(out.dirfd);
}

void abandonoutputs() {
    while (nplanned > 0) releaseoutput(*planned[nplanned - 1]);
}

void stopnow() {
    // planned is whole once no other thread is changing it (stophold), and
    // none starts to: only system calls from now on.
    stopping.store(true);
    while (editing.load() != 0) sched_yield();
    // Only what changes under a stophold is read: a temporary name, and the
    // folder it is in, which was set before the name was (an output being
    // planned on another thread may be changing its other fields).
    for (std::size_t k = 0; k < nplanned; ++k) {
        const outfile* out = planned[k];
        if (!out->temp.empty()) unlinkat(out->dirfd, out->temp.c_str(), 0);
        if (out->claimed) unlinkat(out->dirfd, out->base.c_str(), 0);
    }
    if (probedir >= 0) unlinkat(probedir, probe, 0);
}
