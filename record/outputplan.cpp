// Where an output's name leads and what it is: the plan of each output,
// made by the file's identity (see output.h).
#include "record/output.h"

#include "record/outputbooks.h"

#include "platform/stdfds.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

std::string inode(const struct stat& st) {
    std::string id = "i"; // appended piece by piece: GCC 12 warns falsely on "i" + string
    id += std::to_string(st.st_dev);
    id += ':';
    id += std::to_string(st.st_ino);
    return id;
}

// Whether this process's descriptors can be named through /proc (not so in
// a mount namespace or chroot without it).
bool procmounted() {
    return access("/proc/self/fd", F_OK) == 0;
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

// "cannot write in folder NAME: " and the reason errno gives, with status.
int cannotwritein(std::string& why, const std::string& what, const std::string& folder,
                  int status) {
    const int error = errno;
    return refuse(why,
                  what + "cannot write in folder " + quoted(folder) + ": " + std::strerror(error),
                  status);
}

// The flags of the folder open as dirfd (FS_APPEND_FL, FS_IMMUTABLE_FL, ...);
// 0 where the file system keeps none or the folder cannot be read.
int folderflags(int dirfd) {
    int flags = 0;
    const int fd = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
    close(fd);
    return flags;
}

// The descriptor N when name is N in this process's own descriptor folder
// (/dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, or any other way to
// that folder): the folder is opened by the kernel and known by its inode.
// -1 for any other name.
int owndescriptor(int at, const std::string& name) {
    const std::string base = basenameof(name);
    if (base.empty() || base.size() > 9 ||
        !std::all_of(base.begin(), base.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    struct stat folder, own;
    if (fstatat(at, folderof(name).c_str(), &folder, 0) != 0 || !S_ISDIR(folder.st_mode)) return -1;
    for (const char* fds : {"/proc/self/fd", "/proc/thread-self/fd"})
        if (stat(fds, &own) == 0 && own.st_dev == folder.st_dev && own.st_ino == folder.st_ino)
            return std::stoi(base);
    return -1;
}

// Whether the kernel reaches name through a process's descriptor link
// (/proc/PID/fd/N, and so /dev/stdout, /dev/stderr, ...): then it is that
// descriptor's file, whatever the file is.
bool throughmagiclink(int at, const std::string& name) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, at, name.c_str(), &how, sizeof how);
    if (fd >= 0) {
        close(static_cast<int>(fd));
        return false;
    }
    return errno == ELOOP;
}

// What the messages call descriptor n.
std::string descriptorcalled(int n) {
    return n == 0   ? "standard input"
           : n == 1 ? "standard output"
           : n == 2 ? "standard error"
                    : "descriptor " + std::to_string(n);
}

// The output is a descriptor the tool was given: written from where it is.
int plandescriptor(outfile& out, int n, const std::string& what, std::string& why) {
    const std::string name = quoted(out.name);
    if (stdfdwasclosed(n))
        return refuse(
            why, what + name + ": " + descriptorcalled(n) + " was closed when the tool started", 2);
    const int flags = openatstart(n) ? fcntl(n, F_GETFL) : -1;
    if (flags < 0)
        return refuse(why, what + name + ": no descriptor " + std::to_string(n) + " is open", 2);
    if ((flags & O_ACCMODE) == O_RDONLY)
        return refuse(why, what + name + ": " + descriptorcalled(n) + " is not open for writing",
                      2);
    struct stat st;
    if (fstat(n, &st) != 0) return cannotwrite(why, what, out.name, 1);
    if (S_ISDIR(st.st_mode)) return refuse(why, what + name + " is a folder", 2);
    if (isatty(n))
        return refuse(why, what + name + ": will not write binary data to a terminal", 2);
    out.fd = fcntl(n, F_DUPFD_CLOEXEC, 3);
    if (out.fd < 0) return cannotwrite(why, what, out.name, 1);
    out.kind = OUTDIRECT;
    out.descriptorname = true;
    out.id = inode(st);
    const off_t at = S_ISREG(st.st_mode) && !(flags & O_APPEND) ? lseek(out.fd, 0, SEEK_CUR) : -1;
    out.seekable = at >= 0;
    out.start = at >= 0 ? at : 0;
    return 0;
}

// A name that does not exist yet, in folder: nothing is created until the
// final rename.
int plannew(outfile& out, int at, const std::string& folder, const std::string& base,
            const std::string& what, std::string& why) {
    if (base.empty() || base == "." || base == "..")
        return refuse(why, what + quoted(out.name) + " is a folder", 2);
    out.dirfd = openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (out.dirfd < 0) return cannotwritein(why, what, folder, statusfor(errno));
    const long max = fpathconf(out.dirfd, _PC_NAME_MAX);
    if (max > 0 && base.size() > static_cast<std::size_t>(max))
        return refuse(why, what + quoted(out.name) + ": " + std::strerror(ENAMETOOLONG), 2);
    if (faccessat(out.dirfd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return cannotwritein(why, what, folder, 1);
    struct stat dir;
    fstat(out.dirfd, &dir);
    out.kind = OUTATOMIC;
    std::string name = base;
    {
        stophold hold;
        out.base.swap(name); // (no allocation while stops are held off)
    }
    out.seekable = true;
    // The folder's identity and the name in it (appended piece by piece:
    // GCC 12 warns falsely on a string built with +).
    out.id = inode(dir);
    out.id += '/';
    out.id += base;
    out.place = inode(dir) + "/" + asfolded(out.dirfd, base);
    return 0;
}

// An existing regular file, open as out.pathfd: replaced atomically beside
// its real self, through its folder's descriptor.
int planreplace(outfile& out, int at, const std::string& given, const struct stat& st,
                const std::string& what, std::string& why) {
    const std::string name = quoted(out.name);
    // Where the file really is: the name's own folder, unless the name is a
    // link; then the kernel's path of the file it reached.
    std::string path = given;
    struct stat link;
    if (fstatat(at, given.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(link.st_mode)) {
        char real[PATH_MAX];
        const ssize_t n = readlink(fdpath(out.pathfd).c_str(), real, sizeof real - 1);
        if (n > 0) {
            path.assign(real, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == ENAMETOOLONG) {
            // The kernel gives no path that long, and one resolved by hand
            // could lead elsewhere by the time it is used.
            return refuse(why,
                          what + "cannot replace " + name + ": its real path is longer than " +
                              "the system's limit of " + std::to_string(PATH_MAX) + " bytes",
                          1);
        } else if (!procmounted() && at == AT_FDCWD && realpath(given.c_str(), real) != nullptr) {
            path = real; // the kernel cannot be asked: the path as it resolves now
        } else {
            return cannotwrite(why, what, out.name, 1);
        }
        if (path[0] != '/') return refuse(why, what + name + " was deleted while being opened", 1);
    }
    if (st.st_nlink == 0) return refuse(why, what + name + " was deleted while being opened", 1);
    out.dirfd = openat(at, folderof(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (out.dirfd < 0) return cannotwritein(why, what, folderof(path), statusfor(errno));
    struct stat again, dir;
    if (fstat(out.dirfd, &dir) != 0 ||
        fstatat(out.dirfd, basenameof(path).c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
        again.st_dev != st.st_dev || again.st_ino != st.st_ino)
        return refuse(why, what + name + " changed while being opened", 1);
    // (the file, now known to be the one opened, through its folder)
    if (faccessat(out.dirfd, basenameof(path).c_str(), W_OK, AT_EACCESS) != 0)
        return cannotwrite(why, what, out.name, 1);
    if (faccessat(out.dirfd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return cannotwritein(why, what, folderof(path), 1);
    // A folder that only grows (or never changes) would keep the file
    // written beside the old one, which could then be neither renamed nor
    // removed.
    const int flags = folderflags(out.dirfd);
    if (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL))
        return refuse(why,
                      what + "cannot replace " + name + ": its folder is " +
                          (flags & FS_IMMUTABLE_FL ? "immutable" : "append-only"),
                      1);
    const uid_t me = geteuid();
    if ((dir.st_mode & S_ISVTX) && me != 0 && me != st.st_uid && me != dir.st_uid)
        return refuse(why, what + "cannot replace " + name + ": " + std::strerror(EPERM), 1);
    out.kind = OUTATOMIC;
    std::string base = basenameof(path);
    {
        stophold hold;
        out.base.swap(base); // (no allocation while stops are held off)
    }
    out.exists = true;
    out.mode = st.st_mode & 0777; // (setuid and setgid dropped)
    out.uid = static_cast<int>(st.st_uid);
    out.gid = static_cast<int>(st.st_gid);
    out.seekable = true;
    out.id = inode(st);
    out.place = inode(dir) + "/" + asfolded(out.dirfd, out.base);
    return 0;
}

// text with its ASCII letters made capitals (or, with small, small ones).
std::string asciicase(std::string text, bool small) {
    for (char& c : text)
        if (small ? c >= 'A' && c <= 'Z' : c >= 'a' && c <= 'z')
            c = static_cast<char>(small ? c - 'A' + 'a' : c - 'a' + 'A');
    return text;
}

// Makes a probe name of small letters in the folder open as dirfd with
// O_EXCL (a stop removes it), asks seen(probe) about it, and removes it at
// once: seen's answer, or false where no probe can be made.
template <class F> bool withprobe(int dirfd, F seen) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string probe = asciicase(tempname(attempt), true);
        int fd = -1;
        {
            stophold hold;
            fd = openat(dirfd, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) setprobe(dirfd, probe);
        }
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        close(fd);
        const bool answer = seen(probe);
        {
            stophold hold;
            unlinkat(dirfd, probe.c_str(), 0);
            setprobe(-1, "");
        }
        return answer;
    }
    return false;
}

// Whether the folder open as dirfd folds case: a probe, looked up in
// capitals. The file system's type cannot tell (through FUSE a vfat folder
// says "fuseblk"), nor inodes (there each spelling of one file shows an
// inode of its own).
bool probefolding(int dirfd) {
    return withprobe(dirfd, [&](const std::string& probe) {
        struct stat st;
        return fstatat(dirfd, asciicase(probe, false).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    });
}

// Folders already asked whether they fold case, by identity.
std::mutex foldlock;
std::map<std::pair<dev_t, ino_t>, bool> folding;

} // namespace

bool foldscase(int dirfd) {
    struct stat dir;
    if (fstat(dirfd, &dir) != 0) return false;
    std::lock_guard<std::mutex> hold(foldlock);
    const auto known = folding.find({dir.st_dev, dir.st_ino});
    if (known != folding.end()) return known->second;
    // A folder that only grows would keep the probe: it is not asked.
    bool folds = false;
    if (!(folderflags(dirfd) & (FS_APPEND_FL | FS_IMMUTABLE_FL))) folds = probefolding(dirfd);
    folding[{dir.st_dev, dir.st_ino}] = folds;
    return folds;
}

bool samefolder(int a, int b) {
    struct stat sa, sb;
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    // Two spellings of one folder that folds case may show inodes of their
    // own (FUSE's vfat): a probe made in one is looked for in the other.
    if (sa.st_dev != sb.st_dev || !foldscase(a) || !foldscase(b)) return false;
    return withprobe(a, [&](const std::string& probe) {
        struct stat st;
        return fstatat(b, probe.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    });
}

std::string asfolded(int dirfd, const std::string& name) {
    return foldscase(dirfd) ? asciicase(name, true) : name;
}

int statusfor(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
    case EINVAL:
    case ENXIO:
    case ENODEV:
        return 2;
    default:
        return 1;
    }
}

int planoutput(outfile& out, const std::string& option, const std::string& name, std::string& why) {
    return planoutputin(out, option, AT_FDCWD, name, name, why);
}

int planoutputin(outfile& out, const std::string& option, int at, const std::string& name,
                 const std::string& shown, std::string& why) {
    releaseoutput(out);
    out = outfile{};
    out.option = option;
    out.name = shown;
    const std::string what = "--" + option + ": ";
    if (name.empty()) return refuse(why, what + "an empty file name", 2);
    remember(out);
    if (name == "-") return plandescriptor(out, 1, what, why);
    const int own = owndescriptor(at, name);
    if (own >= 0) return plandescriptor(out, own, what, why);

    out.pathfd = openat(at, name.c_str(), O_PATH | O_CLOEXEC);
    if (out.pathfd < 0 && errno == ENOENT) {
        struct stat link;
        if (fstatat(at, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
            return plannew(out, at, folderof(name), basenameof(name), what, why);
        // A link to a file not there yet: as cp does, it is not written
        // through (the file it would make could not be taken back by a stop).
        // (Without /proc, a link such as /dev/stdout leads nowhere: say so.)
        char to[PATH_MAX];
        const ssize_t n = procmounted() ? 0 : readlinkat(at, name.c_str(), to, sizeof to - 1);
        const bool intoproc =
            n > 0 && std::string(to, static_cast<std::size_t>(n)).rfind("/proc/", 0) == 0;
        return refuse(why,
                      what + "not writing through dangling symlink " + quoted(shown) +
                          (intoproc ? " (/proc is not mounted)" : ""),
                      2);
    }
    if (out.pathfd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return cannotwritein(why, what, folderof(shown), 2);
        return cannotwrite(why, what, shown, statusfor(errno));
    }
    struct stat st;
    if (fstat(out.pathfd, &st) != 0) return cannotwrite(why, what, shown, 1);
    // The file of a descriptor the tool was given is that descriptor: any
    // name reached through a descriptor link, and any name of the file
    // standard output or error holds.
    const bool magic = throughmagiclink(at, name);
    out.descriptorname = magic;
    const int given = startdescriptor(st.st_dev, st.st_ino, magic);
    if (given >= 0 && (magic || given == 1 || given == 2)) {
        closefd(out.pathfd);
        return plandescriptor(out, given, what, why);
    }
    if (S_ISDIR(st.st_mode)) return refuse(why, what + quoted(shown) + " is a folder", 2);
    if (S_ISREG(st.st_mode)) return planreplace(out, at, name, st, what, why);
    if (S_ISBLK(st.st_mode)) return refuse(why, what + quoted(shown) + " is a block device", 2);
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return refuse(why, what + quoted(shown) + " is not a file, device or FIFO", 2);
    if (faccessat(AT_FDCWD, fdpath(out.pathfd).c_str(), W_OK, AT_EACCESS) != 0)
        return cannotwrite(why, what, shown, 1);
    out.kind = OUTDIRECT;
    out.id = inode(st);
    if (S_ISCHR(st.st_mode)) {
        // A device is opened now, to tell a terminal; a FIFO when written,
        // since opening it waits for its reader.
        out.fd = open(fdpath(out.pathfd).c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (out.fd < 0) return cannotwrite(why, what, shown, 1);
        if (isatty(out.fd))
            return refuse(why, what + quoted(shown) + ": will not write binary data to a terminal",
                          2);
        fcntl(out.fd, F_SETFL, fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
    }
    return 0;
}

bool sameplace(const outfile& a, const outfile& b) {
    if (a.place.empty() || b.place.empty()) return false;
    if (a.place == b.place) return true;
    const std::string fa = asfolded(a.dirfd, a.base), fb = asfolded(b.dirfd, b.base);
    return fa == fb && foldscase(a.dirfd) && samefolder(a.dirfd, b.dirfd);
}

std::string distinctoutputs(const std::vector<const outfile*>& outs) {
    std::vector<std::string> ids;
    for (const outfile* o : outs) ids.push_back(o->id);
    for (std::size_t i = 0; i < outs.size(); ++i)
        for (std::size_t j = i + 1; j < outs.size(); ++j) {
            const outfile& a = *outs[i];
            const outfile& b = *outs[j];
            if (a.name == "-" && b.name == "-")
                return "--" + a.option + " and --" + b.option + ": only one output can be '-'";
            if (ids[i] == ids[j] || sameplace(a, b))
                return "--" + a.option + " and --" + b.option + ": " + quoted(a.name) + " and " +
                       quoted(b.name) + " are the same file";
        }
    return "";
}
