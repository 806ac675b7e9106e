/*
 * Takes each output through planning, opening and finishing. planoutput settles the kind and the
 * resolved target without creating anything, distinctoutputs compares the planned outputs,
 * openoutput supplies the stream, and closeoutput or abandonoutputs ends it. The opened list holds
 * the addresses of the callers' own outfile objects, so an atomic output must stay where it is in
 * memory from openoutput until one of those two has run.
 */
#include "tools/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace {

// Permission bits withheld from new files: 022 gives 0666 & ~022 = 0644. It is read at each
// openoutput, so a later change leaves files already opened as they are.
unsigned filemask = 022;
std::vector<outfile*> opened; // outputs with a temporary file on disk

std::string basenameof(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where writing name ends up: name itself, or the file its symlinks lead to,
// existing or not. "" with errno set when the links loop.
std::string followlinks(const std::string& name) {
    std::string cur = name;
    // The bound is what ends a cycle such as a -> b -> a; a straight chain of 40 links is refused
    // too.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A failed lstat also ends the walk, so a dangling link yields the missing name it points
        // to, which can then be created.
        if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
        char buf[PATH_MAX];
        const ssize_t n = readlink(cur.c_str(), buf, sizeof buf - 1);
        if (n < 0) return "";
        const std::string next(buf, static_cast<std::size_t>(n));
        // A relative link counts from the link's own folder: out/a -> b.png becomes out/b.png.
        cur = next[0] == '/' ? next : folderof(cur) + "/" + next;
    }
    errno = ELOOP;
    return "";
}

// What identifies the file a planned output writes: its device and inode
// when it exists, else its real folder and its name.
std::string identity(const outfile& out) {
    struct stat st;
    auto inode = [&] { // appended piece by piece: GCC 12 warns falsely on "i" + string
        std::string id = "i";
        id += std::to_string(st.st_dev);
        id += ':';
        id += std::to_string(st.st_ino);
        return id;
    };
    // Standard output is identified by inode as well, so redirecting it to a file that another
    // option names counts as the same file.
    if (out.kind == OUTSTDOUT) return fstat(STDOUT_FILENO, &st) == 0 ? inode() : "-";
    if (stat(out.target.c_str(), &st) == 0) return inode();
    // Resolving the folder makes two spellings of one new file agree, such as x.png and ./x.png.
    char* real = realpath(folderof(out.target).c_str(), nullptr);
    const std::string folder = real ? real : folderof(out.target);
    std::free(real);
    return "p" + folder + "/" + basenameof(out.target);
}

bool writeall(std::FILE* f) {
    // ferror catches an earlier failed write that the last flush alone would not show.
    return std::fflush(f) == 0 && !std::ferror(f);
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

bool writablefolder(const std::string& dir) {
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string planoutput(outfile& out, const std::string& option, const std::string& name) {
    // Every error return below leaves the kind at OUTNONE, which openoutput refuses with EINVAL.
    out = outfile{};
    out.option = option;
    out.name = name;
    const std::string what = "--" + option + ": ";
    if (name.empty()) return what + "an empty file name";
    if (name == "-") {
        out.kind = OUTSTDOUT;
        struct stat st;
        out.seekable = fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
        return "";
    }
    out.target = followlinks(name);
    if (out.target.empty()) return what + "'" + name + "': " + std::strerror(errno);
    struct stat st;
    if (stat(out.target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return what + "'" + name + "' is a folder";
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            // Only the permission is asked here, since opening a FIFO for writing can block until
            // a reader comes.
            if (access(out.target.c_str(), W_OK) != 0)
                return what + "cannot write '" + name + "': " + std::strerror(errno);
            out.kind = OUTDIRECT;
            return "";
        }
        if (!S_ISREG(st.st_mode)) return what + "'" + name + "' is not a file, device or FIFO";
    }
    if (!writablefolder(folderof(out.target)))
        return what + "cannot write in folder '" + folderof(out.target) + "'";
    out.kind = OUTATOMIC;
    out.seekable = true;
    return "";
}

std::string distinctoutputs(const std::vector<const outfile*>& outs) {
    for (std::size_t i = 0; i < outs.size(); ++i)
        for (std::size_t j = i + 1; j < outs.size(); ++j) {
            const outfile& a = *outs[i];
            const outfile& b = *outs[j];
            // Tested before the identities, which would also match but give a less exact message.
            if (a.kind == OUTSTDOUT && b.kind == OUTSTDOUT)
                return "--" + a.option + " and --" + b.option + ": only one output can be '-'";
            if (identity(a) == identity(b))
                return "--" + a.option + " and --" + b.option + ": '" + a.name + "' and '" +
                       b.name + "' are the same file";
        }
    return "";
}

bool openoutput(outfile& out) {
    switch (out.kind) {
    case OUTSTDOUT:
        out.f = stdout;
        return true;
    case OUTDIRECT: {
        // Without O_CREAT, a device or FIFO that has vanished since planning is an error, not a
        // new regular file.
        const int fd = open(out.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        out.f = fdopen(fd, "wb");
        if (out.f == nullptr) close(fd);
        return out.f != nullptr;
    }
    case OUTATOMIC: {
        // The target's own folder keeps both names on one file system, which rename requires.
        // mkstemp fills in the X's in place.
        std::string temp = folderof(out.target) + "/.chromasweep-XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0) return false;
        out.temp = temp;
        fchmod(fd, 0666 & ~filemask); // mkstemp makes 0600; give what creat() would
        out.f = fdopen(fd, "wb");
        if (out.f == nullptr) {
            // close and unlink may overwrite errno, and the caller needs fdopen's reason.
            const int saved = errno;
            close(fd);
            unlink(out.temp.c_str());
            out.temp.clear();
            errno = saved;
            return false;
        }
        opened.push_back(&out);
        return true;
    }
    default:
        errno = EINVAL;
        return false;
    }
}

bool closeoutput(outfile& out, bool ok) {
    if (out.f == nullptr) return false;
    int saved = ok ? 0 : (errno ? errno : EIO); // why the caller's write failed
    // Keeps the errno of the first failing step only; later failures don't replace it.
    auto keep = [&](bool step) {
        if (!step && saved == 0) saved = errno ? errno : EIO;
        return step;
    };
    errno = 0;
    ok = ok && keep(writeall(out.f));
    // Data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (out.kind == OUTATOMIC) ok = ok && keep(fsync(fileno(out.f)) == 0);
    // fclose stands left of && so that the stream is closed even after a failure. Standard output
    // is only flushed.
    if (out.kind != OUTSTDOUT) ok = keep(std::fclose(out.f) == 0) && ok;
    out.f = nullptr;
    if (out.kind == OUTATOMIC) {
        ok = ok && keep(std::rename(out.temp.c_str(), out.target.c_str()) == 0);
        // On failure only the temporary file goes; an existing target keeps its old contents.
        if (!ok) unlink(out.temp.c_str());
        out.temp.clear();
        opened.erase(std::remove(opened.begin(), opened.end(), &out), opened.end());
    }
    errno = saved;
    return ok;
}

// Nothing is renamed, so targets stay as they were. A later closeoutput on one of these finds f
// null and returns false.
void abandonoutputs() {
    for (outfile* out : opened) {
        if (out->f != nullptr) std::fclose(out->f);
        out->f = nullptr;
        unlink(out->temp.c_str());
        out->temp.clear();
    }
    opened.clear();
}
