// The PNG frames of --frames: a folder that holds a PNG of each recorded
// generation, frame-00001.png ..., each named as soon as it is written whole
// (record/output.h's rules for each file). The folder is known by what it
// is: opened once (when planned, or when this run makes it), every frame made
// relative to it, and removed at a failure or a stop only when this run made
// it, it is still that folder, and it is empty. A kind of recording
// (recording.h) whose output is a folder.
#include "record/output.h"
#include "record/recording.h"

#include "cli/quote.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What the run was planned with.
std::string folder;
long generations = 0, every = 1;
std::vector<const outfile*> others; // the other outputs, distinct among themselves

int refuse(std::string& why, const std::string& text, int status) {
    why = text;
    return status;
}

// The --frames folder, opened once it is there (when planning, or when
// this run makes it): every frame is made in it, whatever its name leads to
// later.
int framesfd = -1;

// The --frames folder when this run made it: removed again when the run
// fails or stops before any frame is in it (rmdir leaves a folder that holds
// something), and only while its name still leads to the folder made. Set
// once, before the stop handler may look.
int framesparent = -1;
std::string framesmade;
dev_t madedev = 0;
ino_t madeino = 0;
std::atomic<bool> madeframes{false};

// Removes the folder when this run made it and it is still that folder and
// empty. Safe in a signal handler.
void removeframesfolder() {
    struct stat st;
    if (madeframes.load() &&
        fstatat(framesparent, framesmade.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == madedev && st.st_ino == madeino)
        unlinkat(framesparent, framesmade.c_str(), AT_REMOVEDIR);
}

// The file name of generation n's frame.
std::string framefile(long n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05ld.png", n);
    return name;
}

// The generation whose frame base names ("frame-00001.png" ...), or -1
// when it is no frame's name.
long framenumber(const std::string& base) {
    if (base.rfind("frame-", 0) != 0 || base.size() < 15 ||
        base.compare(base.size() - 4, 4, ".png") != 0)
        return -1;
    const std::string digits = base.substr(6, base.size() - 10);
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const long n = std::strtol(digits.c_str(), nullptr, 10);
    return framefile(n) == base ? n : -1;
}

// Whether generation n's frame is one this run writes.
bool writesframe(long n) {
    return n >= 1 && n <= generations && n % every == 0;
}

// Whether base is the name of a frame this run will write.
bool takenbyframe(const std::string& base) {
    return writesframe(framenumber(base));
}

// Why the planned frame may not be written ("" when it may): a frame is a
// file of its folder, never a descriptor, device or FIFO, and never another
// output.
std::string frameproblem(const outfile& frame) {
    if (frame.kind != OUTATOMIC || frame.descriptorname)
        return "--frames: " + quoted(frame.name) +
               (frame.descriptorname ? " is a descriptor" : " is not a file") +
               ": a frame is a file of its folder";
    std::vector<const outfile*> outs = others; // distinct among themselves
    outs.insert(outs.begin(), &frame);
    return distinctoutputs(outs);
}

// Plans frame n's file in the frames folder, as it is shown in messages.
int planframe(outfile& frame, long n, std::string& why) {
    const std::string base = framefile(n);
    return planoutputin(frame, "frames", framesfd, base, folder + "/" + base, why);
}

// A frame in the folder that this run will not write (it would be taken for
// one of this run's), or ""; each of this run's frames that is there already
// is checked as it will be written.
std::string checkframes(std::string& stale) {
    const int fd = openat(framesfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (d == nullptr) {
        if (fd >= 0) close(fd);
        return "";
    }
    std::string problem;
    while (const dirent* e = readdir(d)) {
        const long n = framenumber(asfolded(framesfd, e->d_name));
        if (n < 0) continue;
        if (!writesframe(n)) {
            if (stale.empty() || e->d_name < stale) stale = e->d_name;
            continue;
        }
        if (!problem.empty()) continue;
        outfile frame;
        std::string why;
        const int status =
            planoutputin(frame, "frames", framesfd, e->d_name, folder + "/" + e->d_name, why);
        problem = status != 0 ? why : frameproblem(frame);
        releaseoutput(frame);
    }
    closedir(d);
    return problem;
}

// The other output whose name is the frames folder's own, named base in
// the folder open as parent (the folder it would make, or a file where the
// folder would be), or nullptr.
const outfile* atframesname(const std::vector<const outfile*>& outs, int parent,
                            const std::string& base) {
    for (const outfile* o : outs)
        if (o->kind == OUTATOMIC && asfolded(parent, base) == asfolded(o->dirfd, o->base) &&
            samefolder(parent, o->dirfd))
            return o;
    return nullptr;
}

// What can be known of --frames before the run: a folder that is there or
// can be made, no other output named as the folder or one of its frames (as
// the folder compares names), and none of its frames another output or a
// descriptor. The folder, when there, is opened once for the whole run.
int planfolder(std::string& why) {
    const std::vector<const outfile*>& outs = others;
    const std::string what = "--frames: ";
    struct stat st;
    if (lstat(folder.c_str(), &st) == 0) {
        if (stat(folder.c_str(), &st) != 0)
            return refuse(why, what + "not writing through dangling symlink " + quoted(folder), 2);
        if (!S_ISDIR(st.st_mode)) return refuse(why, what + quoted(folder) + " is not a folder", 2);
        framesfd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (framesfd < 0 || fstat(framesfd, &st) != 0)
            return refuse(
                why, what + "cannot open folder " + quoted(folder) + ": " + std::strerror(errno),
                statusfor(errno));
        if (faccessat(framesfd, ".", W_OK | X_OK, AT_EACCESS) != 0)
            return refuse(
                why,
                what + "cannot write in folder " + quoted(folder) + ": " + std::strerror(errno), 1);
        for (const outfile* o : outs) {
            if (o->kind == OUTATOMIC && takenbyframe(asfolded(o->dirfd, o->base)) &&
                samefolder(o->dirfd, framesfd))
                return refuse(why,
                              "--frames and --" + o->option + ": " + quoted(o->name) +
                                  " is one of the frames",
                              2);
        }
        std::string stale;
        const std::string problem = checkframes(stale);
        if (!stale.empty())
            return refuse(why,
                          what + quoted(folder) + " holds " + quoted(stale) +
                              " from another run, which this one would not replace: remove the old "
                              "frames or use another folder",
                          2);
        if (!problem.empty()) return refuse(why, problem, 2);
        return 0;
    }
    const int error = errno; // why it is not there
    const std::string parent = folderof(folder);
    const std::string cannot =
        what + "cannot create " + quoted(folder) + " in folder " + quoted(parent) + ": ";
    if (error != ENOENT) return refuse(why, cannot + std::strerror(error), statusfor(error));
    if (stat(parent.c_str(), &st) != 0)
        return refuse(why, cannot + std::strerror(errno), statusfor(errno));
    if (!S_ISDIR(st.st_mode)) return refuse(why, cannot + std::strerror(ENOTDIR), 2);
    if (faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return refuse(why, cannot + std::strerror(errno), 1);
    const long max = pathconf(parent.c_str(), _PC_NAME_MAX);
    if (max > 0 && basenameof(folder).size() > static_cast<std::size_t>(max))
        return refuse(why, what + quoted(folder) + ": " + std::strerror(ENAMETOOLONG), 2);
    // Another output named as the folder to be made would meet it there.
    const int fd = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const outfile* o = fd >= 0 ? atframesname(outs, fd, basenameof(folder)) : nullptr;
    if (fd >= 0) close(fd);
    if (o != nullptr)
        return refuse(
            why, "--frames and --" + o->option + ": " + quoted(o->name) + " is the frames folder",
            2);
    return 0;
}

// Makes the --frames folder when it is not there yet, through its parent
// opened once, remembering that this run made it (and which folder it
// made), and opens it for the run.
int makefolder(std::string& why) {
    if (framesfd >= 0) return 0; // there when planned
    const std::string parent = folderof(folder), base = basenameof(folder);
    const int fd = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int error = 0;
    if (fd >= 0 && mkdirat(fd, base.c_str(), 0777) == 0) {
        framesfd = openat(fd, base.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (framesfd >= 0 && fstat(framesfd, &st) == 0) {
            framesparent = fd;
            framesmade = base;
            madedev = st.st_dev;
            madeino = st.st_ino;
            madeframes.store(true);
            return 0;
        }
        error = errno;
        unlinkat(fd, base.c_str(), AT_REMOVEDIR);
    } else {
        error = errno;
    }
    if (fd >= 0) close(fd);
    if (error != EEXIST)
        return refuse(why,
                      "--frames: cannot create " + quoted(folder) + ": " + std::strerror(error), 1);
    // Made by someone else since planning: checked as a folder given.
    return planfolder(why);
}

// One frame, put in place as soon as it is written whole (on the
// recorder's writer thread): planned in the folder opened once, written,
// named.
bool writeframe(long n, const unsigned char*, const unsigned char*,
                const std::vector<unsigned char>& png, std::string& why) {
    outfile frame;
    if (planframe(frame, n, why) != 0 || !(why = frameproblem(frame)).empty()) {
        releaseoutput(frame);
        return false;
    }
    bool ok = writewhole(
        frame,
        [&](std::FILE* f) {
            if (png.empty()) errno = ENOMEM; // the encoder ran out of memory
            return !png.empty() && std::fwrite(png.data(), 1, png.size(), f) == png.size();
        },
        why);
    if (ok && commitoutputs({&frame}, why) != 0) ok = false;
    releaseoutput(frame);
    return ok;
}

// The folder for a run of generations recording every every-th, beside the
// other outputs (recordingkind's planfolder).
int planframes(const std::string& name, long n, long step, const std::vector<const outfile*>& outs,
               std::string& why) {
    folder = name;
    generations = n;
    every = step;
    others = outs;
    return planfolder(why);
}

bool beginframes(outfile&, double, int, const origin&, std::string& why) {
    return makefolder(why) == 0;
}

bool framesend(std::string&) {
    return true; // each frame was named as it was written
}

} // namespace

// --frames: a folder, a PNG a recorded generation.
extern const recordingkind framesrecording = {
    "frames",   nullptr,   planframes,         nullptr,           false, true, beginframes,
    writeframe, framesend, removeframesfolder, removeframesfolder};
