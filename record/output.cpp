#include "record/output.h"

#include "platform/stdfds.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace {

unsigned filemask = 022;
std::vector<outfile*> planned; // every output holding a descriptor or a file

// The direct outputs being written, for the signal handler: their
// descriptors and the status flags to restore.
enum { MAXDIRECT = 16 };
int directfd[MAXDIRECT];
int directflags[MAXDIRECT];
volatile std::sig_atomic_t ndirect = 0;

std::string inode(const struct stat& st) {
    std::string id = "i"; // appended piece by piece: GCC 12 warns falsely on "i" + string
    id += std::to_string(st.st_dev);
    id += ':';
    id += std::to_string(st.st_ino);
    return id;
}

std::string fdpath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether errno says the name itself cannot be a file there (a usage error)
// rather than that the user may not write it.
int statusfor(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ? 1 : 2;
}

int refuse(std::string& why, const std::string& text, int status) {
    why = text;
    return status;
}

// "cannot write NAME: " and the reason errno gives, with status.
int cannotwrite(std::string& why, const std::string& what, const std::string& name, int status) {
    const int error = errno;
    return refuse(why, what + "cannot write " + quoted(name) + ": " + std::strerror(error), status);
}

// The descriptor a name stands for: "-" and /dev/stdout are 1, /dev/stdin 0,
// /dev/stderr 2, /dev/fd/N and /proc/self/fd/N are N; -1 for any other name.
int descriptorname(const std::string& name) {
    if (name == "-" || name == "/dev/stdout") return 1;
    if (name == "/dev/stdin") return 0;
    if (name == "/dev/stderr") return 2;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::size_t n = std::strlen(prefix);
        if (name.compare(0, n, prefix) != 0 || name.size() == n || name.size() > n + 9) continue;
        if (!std::all_of(name.begin() + static_cast<long>(n), name.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        return std::stoi(name.substr(n));
    }
    return -1;
}

void forget(outfile& out) {
    planned.erase(std::remove(planned.begin(), planned.end(), &out), planned.end());
}

void closefd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// The output is a descriptor the tool was given: written from where it is.
int plandescriptor(outfile& out, int n, const std::string& what, std::string& why) {
    const std::string name = quoted(out.name);
    if (stdfdwasclosed(n))
        return refuse(
            why,
            what + name + ": " +
                (n == 1 ? std::string("standard output") : "descriptor " + std::to_string(n)) +
                " was closed when the tool started",
            2);
    const int flags = fcntl(n, F_GETFL);
    if (flags < 0)
        return refuse(why, what + name + ": no descriptor " + std::to_string(n) + " is open", 2);
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return cannotwrite(why, what, out.name, 1);
    }
    struct stat st;
    if (fstat(n, &st) != 0) return cannotwrite(why, what, out.name, 1);
    if (S_ISDIR(st.st_mode)) return refuse(why, what + name + " is a folder", 2);
    if (isatty(n))
        return refuse(why, what + name + ": will not write binary data to a terminal", 2);
    out.fd = fcntl(n, F_DUPFD_CLOEXEC, 3);
    if (out.fd < 0) return cannotwrite(why, what, out.name, 1);
    out.kind = OUTDIRECT;
    out.id = inode(st);
    const off_t at = S_ISREG(st.st_mode) && !(flags & O_APPEND) ? lseek(out.fd, 0, SEEK_CUR) : -1;
    out.seekable = at >= 0;
    out.start = at >= 0 ? at : 0;
    return 0;
}

// A name that does not exist yet, in folder: nothing is created until the
// final rename.
int plannew(outfile& out, const std::string& folder, const std::string& base,
            const std::string& what, std::string& why) {
    if (base.empty() || base == "." || base == "..")
        return refuse(why, what + quoted(out.name) + " is a folder", 2);
    out.dirfd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (out.dirfd < 0) {
        const int status = statusfor(errno);
        return refuse(why,
                      what + "cannot write in folder " + quoted(folder) +
                          (status == 1 ? std::string(": ") + std::strerror(errno) : ""),
                      status);
    }
    const long max = fpathconf(out.dirfd, _PC_NAME_MAX);
    if (max > 0 && base.size() > static_cast<std::size_t>(max))
        return refuse(why, what + quoted(out.name) + ": " + std::strerror(ENAMETOOLONG), 2);
    if (faccessat(out.dirfd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return refuse(
            why, what + "cannot write in folder " + quoted(folder) + ": " + std::strerror(errno),
            1);
    struct stat dir;
    fstat(out.dirfd, &dir);
    out.kind = OUTATOMIC;
    out.base = base;
    out.mode = 0666 & ~filemask;
    out.seekable = true;
    out.id = inode(dir); // the folder's, with the name: appended, as GCC 12 warns falsely
    out.id += '/';       // on "p" + string
    out.id += base;
    return 0;
}

// An existing regular file, open as out.pathfd: replaced atomically beside
// its real self, through its folder's descriptor.
int planreplace(outfile& out, const struct stat& st, const std::string& what, std::string& why) {
    const std::string name = quoted(out.name);
    char real[PATH_MAX];
    const ssize_t n = readlink(fdpath(out.pathfd).c_str(), real, sizeof real - 1);
    if (n <= 0) return cannotwrite(why, what, out.name, 1);
    const std::string path(real, static_cast<std::size_t>(n));
    if (st.st_nlink == 0 || path[0] != '/')
        return refuse(why, what + name + " was deleted while being opened", 1);
    if (faccessat(AT_FDCWD, fdpath(out.pathfd).c_str(), W_OK, AT_EACCESS) != 0)
        return cannotwrite(why, what, out.name, 1);
    out.dirfd = open(folderof(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat again, dir;
    if (out.dirfd < 0 || fstat(out.dirfd, &dir) != 0 ||
        fstatat(out.dirfd, basenameof(path).c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
        again.st_dev != st.st_dev || again.st_ino != st.st_ino)
        return refuse(why, what + name + " changed while being opened", 1);
    if (faccessat(out.dirfd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return refuse(why,
                      what + "cannot write in folder " + quoted(folderof(path)) + ": " +
                          std::strerror(errno),
                      1);
    const uid_t me = geteuid();
    if ((dir.st_mode & S_ISVTX) && me != 0 && me != st.st_uid && me != dir.st_uid)
        return refuse(why, what + "cannot replace " + name + ": " + std::strerror(EPERM), 1);
    out.kind = OUTATOMIC;
    out.base = basenameof(path);
    out.exists = true;
    out.mode = st.st_mode & 0777;
    out.uid = static_cast<int>(st.st_uid);
    out.gid = static_cast<int>(st.st_gid);
    out.seekable = true;
    out.id = inode(st);
    return 0;
}

// Makes the name of a temporary file in the output's folder and opens it.
int opentemp(outfile& out) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        static const char letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        // The kernel's random bytes (never the automaton's seeded source,
        // which would change the pictures); where it has none to give, the
        // clock's nanoseconds and the attempt, which O_EXCL makes safe.
        unsigned char r[6];
        if (getrandom(r, sizeof r, GRND_NONBLOCK) != sizeof r) {
            timespec t{};
            clock_gettime(CLOCK_REALTIME, &t);
            unsigned long long v = static_cast<unsigned long long>(t.tv_nsec) * 131u + attempt;
            for (unsigned char& c : r) c = static_cast<unsigned char>(v), v = v / 62 + 7919;
        }
        std::string temp = ".chromasweep-";
        for (unsigned char c : r) temp += letters[c % 62];
        const int fd =
            openat(out.dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            out.temp = temp;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void unregisterdirect(int fd) {
    for (int i = 0; i < ndirect; ++i)
        if (directfd[i] == fd) {
            fcntl(fd, F_SETFL, directflags[i]);
            directfd[i] = directfd[ndirect - 1];
            directflags[i] = directflags[ndirect - 1];
            ndirect = ndirect - 1;
            return;
        }
}

void removetemp(outfile& out) {
    if (!out.temp.empty() && out.dirfd >= 0) unlinkat(out.dirfd, out.temp.c_str(), 0);
    out.temp.clear();
    out.finished = false;
}

// The empty file made through a dangling link, while it is still that file.
void removeplaceholder(outfile& out) {
    if (!out.placeholder || out.dirfd < 0) return;
    out.placeholder = false;
    struct stat made, now;
    if (out.pathfd >= 0 && fstat(out.pathfd, &made) == 0 &&
        fstatat(out.dirfd, out.base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        made.st_dev == now.st_dev && made.st_ino == now.st_ino && now.st_size == 0)
        unlinkat(out.dirfd, out.base.c_str(), 0);
}

} // namespace

void setfilemask(unsigned mask) {
    filemask = mask;
}

std::string withoutslash(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string folderof(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string basenameof(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int planoutput(outfile& out, const std::string& option, const std::string& name, std::string& why) {
    releaseoutput(out);
    out = outfile{};
    out.option = option;
    out.name = name;
    const std::string what = "--" + option + ": ";
    if (name.empty()) return refuse(why, what + "an empty file name", 2);
    planned.push_back(&out);
    const int n = descriptorname(name);
    if (n >= 0) return plandescriptor(out, n, what, why);

    out.pathfd = open(name.c_str(), O_PATH | O_CLOEXEC);
    if (out.pathfd < 0 && errno == ENOENT) {
        struct stat link;
        if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return plannew(out, folderof(name), basenameof(name), what, why);
        // A link to a file not there yet: the kernel follows it (its rules on
        // links hold) and makes the file, which the run then replaces.
        out.pathfd = open(name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
        if (out.pathfd >= 0) out.placeholder = true;
    }
    if (out.pathfd < 0) {
        const int status = statusfor(errno);
        if (errno == ENOENT || errno == ENOTDIR)
            return refuse(why, what + "cannot write in folder " + quoted(folderof(name)), 2);
        return cannotwrite(why, what, name, status);
    }
    struct stat st;
    if (fstat(out.pathfd, &st) != 0) return cannotwrite(why, what, name, 1);
    if (S_ISDIR(st.st_mode)) return refuse(why, what + quoted(name) + " is a folder", 2);
    if (S_ISREG(st.st_mode)) return planreplace(out, st, what, why);
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return refuse(why, what + quoted(name) + " is not a file, device or FIFO", 2);
    if (faccessat(AT_FDCWD, fdpath(out.pathfd).c_str(), W_OK, AT_EACCESS) != 0)
        return cannotwrite(why, what, name, 1);
    out.kind = OUTDIRECT;
    out.id = inode(st);
    if (S_ISCHR(st.st_mode)) {
        // A device is opened now, to tell a terminal; a FIFO when written,
        // since opening it waits for its reader.
        out.fd = open(fdpath(out.pathfd).c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (out.fd < 0) return cannotwrite(why, what, name, 1);
        if (isatty(out.fd))
            return refuse(why, what + quoted(name) + ": will not write binary data to a terminal",
                          2);
        fcntl(out.fd, F_SETFL, fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
    }
    return 0;
}

std::string distinctoutputs(const std::vector<const outfile*>& outs) {
    for (std::size_t i = 0; i < outs.size(); ++i)
        for (std::size_t j = i + 1; j < outs.size(); ++j) {
            const outfile& a = *outs[i];
            const outfile& b = *outs[j];
            if (a.name == "-" && b.name == "-")
                return "--" + a.option + " and --" + b.option + ": only one output can be '-'";
            if (a.id == b.id)
                return "--" + a.option + " and --" + b.option + ": " + quoted(a.name) + " and " +
                       quoted(b.name) + " are the same file";
        }
    return "";
}

bool openoutput(outfile& out) {
    int fd = -1;
    if (out.kind == OUTDIRECT) {
        if (out.fd < 0) out.fd = open(fdpath(out.pathfd).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (out.fd < 0) return false;
        fd = out.fd;
    } else if (out.kind == OUTATOMIC) {
        fd = opentemp(out);
        if (fd < 0) return false;
        // The old owner and group where this process may give them (root, or
        // a group of its own); else its own, as a shell's > would leave them.
        if (out.exists &&
            fchown(fd, static_cast<uid_t>(out.uid), static_cast<gid_t>(out.gid)) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(out.gid)) != 0) {
        }
        fchmod(fd, out.mode);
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
    if (out.kind == OUTDIRECT) {
        out.fd = -1; // the stream owns it now
        if (ndirect < MAXDIRECT) {
            directflags[ndirect] = fcntl(fd, F_GETFL);
            directfd[ndirect] = fd;
            ndirect = ndirect + 1;
        }
    }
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
    if (out.kind == OUTDIRECT) unregisterdirect(fileno(out.f));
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
    std::string replaced;
    int status = 0;
    for (outfile* out : outs) {
        if (!out->finished) continue;
        if (status == 0 &&
            renameat(out->dirfd, out->temp.c_str(), out->dirfd, out->base.c_str()) == 0) {
            out->temp.clear();
            out->finished = false;
            out->placeholder = false;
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
        if (out.kind == OUTDIRECT) unregisterdirect(fileno(out.f));
        std::fclose(out.f);
        out.f = nullptr;
    }
    removetemp(out);
    removeplaceholder(out);
    closefd(out.fd);
    closefd(out.pathfd);
    closefd(out.dirfd);
    forget(out);
}

void abandonoutputs() {
    while (!planned.empty()) releaseoutput(*planned.back());
}

void unblockoutputs() {
    for (int i = 0; i < ndirect; ++i) fcntl(directfd[i], F_SETFL, directflags[i] | O_NONBLOCK);
}
