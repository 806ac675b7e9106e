// The headless tool's output files, and the rules every one of them follows:
//   - a name is opened as given, through the kernel (so its rules on links
//     hold), never resolved by hand; the open file tells what it is and
//     where it really lives. Outputs are known by what they are, not by how
//     they are spelled: a name that reaches the file a descriptor the tool
//     was given holds (standard output or error as they were at start, or
//     any descriptor through /dev/fd/N, /proc/self/fd/N, /dev/stdout and the
//     like), is that descriptor, written from its current position (a
//     regular file behind it is not replaced); "-" is standard output;
//   - a new name or a regular file is written atomically: into an unnamed
//     file in the real file's folder (O_TMPFILE; where the file system has
//     none, a temporary ".chromasweep-XXXXXX"), through the folder opened
//     once (the path cannot change under the write, and a folder deeper
//     than the system's path limit is no obstacle), flushed, fsynced, and
//     given the name only when every output of the run is whole, so a kill
//     leaves the old file and nothing else (but for the named temporary,
//     which only a stop signal can remove): a new file reaches its name
//     without ever replacing what is there (linked, renamed with
//     RENAME_NOREPLACE, or over a placeholder taken with O_EXCL where the
//     file system offers neither), so a file that appeared at that name
//     while the run went on survives and fails the run; then each
//     replacement under a temporary name is renamed over the old (refused
//     in a folder flagged append-only or immutable, where neither name
//     could then be removed). A file reached through a link whose real path
//     is longer than the system's limit (PATH_MAX, 4096 bytes) cannot be
//     replaced and is refused;
//   - names are compared as their folder compares them: a folder is asked
//     once whether it folds case (a probe name made with O_EXCL, looked up
//     in capitals, removed at once), and in one that does, names differing
//     only in the case of ASCII letters are the same file. A new
//     file is made 0666 less the umask (a folder's default ACL applies); a
//     replacement gets the old file's owner and group where the process may
//     set them, its mode and ACL, and its other extended attributes, but
//     never a setuid or setgid bit; replacing breaks hard links;
//   - an existing character device or FIFO is written directly: no
//     temporary file, no rename (a /dev/null stays a device);
//   - a socket, a block device, a folder, an empty name, a terminal, a
//     descriptor closed at start, not open or not open for writing, and the
//     same file named twice (in any spelling, through links of any kind) are
//     usage errors (status 2), as is a name that cannot be a file where it
//     is, and a link to nothing (not written through, as cp does); a file
//     or folder the user may not write, or a process out of descriptors or
//     memory, is a failure (status 1).
#pragma once

#include "cli/quote.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

enum outkind { OUTNONE, OUTATOMIC, OUTDIRECT };

struct outfile {
    std::string option; // "png", "grid", ... for messages
    std::string name;   // as given on the command line
    int kind = OUTNONE;
    std::string id;      // what identifies the file written (same file twice)
    int pathfd = -1;     // the existing file, opened as a path only
    int dirfd = -1;      // OUTATOMIC: the real file's folder
    std::string base;    // OUTATOMIC: the real file's name in that folder
    bool exists = false; // OUTATOMIC: there is a file to replace
    unsigned mode = 0;   // OUTATOMIC, a replacement: the old file's mode (and owner)
    int uid = -1, gid = -1;
    bool descriptorname = false; // the name is "-" or leads through a descriptor's name
                                 // (this or any process's: /dev/stdout, /proc/PID/fd/N)
    int fd = -1;                 // OUTDIRECT: the descriptor written
    std::string temp;            // OUTATOMIC: the named temporary file's name in dirfd
    int tmpfd = -1;              // OUTATOMIC: the unnamed file written, until it is linked in
    std::string place;           // OUTATOMIC: the folder's identity and the name in it, as the
                                 // folder compares names (folded where it folds case)
    bool claimed = false;        // OUTATOMIC: base is this run's placeholder, until renamed over
    bool finished = false;       // OUTATOMIC: written whole, waiting for the rename
    std::FILE* f = nullptr;
    bool seekable = false; // it can be sought in (from start on)
    long long start = 0;   // where the output begins in its file
};

// The status for a name that cannot be opened or made for errno error: 2
// (a usage error) when the name itself cannot be a file there (missing
// folder, too long, a loop), else 1: permissions, a read-only or full file
// system, the process out of descriptors or memory.
int statusfor(int error);

// Plans the output named name for option: opens what can be opened now and
// checks what can be checked before any work. 0 when it may be written; else
// 2 (a usage error) or 1 (not permitted, or out of a resource), with the
// one-line reason in why. Nothing is created (but a probe name, made and
// removed at once, where a folder is asked whether it folds case): a link to
// nothing is refused (2), as cp refuses it.
int planoutput(outfile& out, const std::string& option, const std::string& name, std::string& why);

// The same for name taken relative to the folder open as at (a name of its
// own, such as a frame's in a folder opened once), shown in messages as
// shown.
int planoutputin(outfile& out, const std::string& option, int at, const std::string& name,
                 const std::string& shown, std::string& why);

// Whether the folder open as dirfd folds the case of names (asked once per
// folder and remembered; false where it cannot be asked). Needs the stop
// handling in place, which removes the probe.
bool foldscase(int dirfd);

// Whether the folders open as a and b are one folder: the same inode, or,
// for folders that fold case, a probe made in one found in the other.
bool samefolder(int a, int b);

// Whether two planned outputs reach one name of one folder, as that folder
// compares names.
bool sameplace(const outfile& a, const outfile& b);

// name as the folder open as dirfd compares names: ASCII letters made small
// where it folds case, else unchanged.
std::string asfolded(int dirfd, const std::string& name);

// The usage error when two of the planned outputs are the same file; ""
// when they are all distinct.
std::string distinctoutputs(const std::vector<const outfile*>& outs);

// Opens the output for writing (the temporary file, the device or FIFO, the
// descriptor). false with errno set on failure.
bool openoutput(outfile& out);

// Finishes writing: with ok, flushes and (for a temporary file) fsyncs, then
// closes; without, or when that fails, drops what is buffered and removes
// the temporary file. false when the output was not written whole (errno
// tells why). A temporary file written whole waits for commitoutputs.
bool finishoutput(outfile& out, bool ok);

// Gives every finished output of outs its name: first the new ones, none
// replacing anything (a name taken meanwhile fails them all, and those this
// call named are removed again, so every old file stays), then the
// replacements, renamed over the old files. 0 when all were; else 1 with
// why naming the file that failed (and the options of both, when it is
// another output of the run) and those already replaced (the rest are
// removed).
int commitoutputs(const std::vector<outfile*>& outs, std::string& why);

// Opens out, writes it through write(f) (true when all of it went out) and
// finishes it (finishoutput). false with why: "cannot write NAME: " and the
// reason.
template <class F> bool writewhole(outfile& out, F write, std::string& why) {
    errno = 0;
    if (!openoutput(out)) {
        why = "cannot write " + quoted(out.name) + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = write(out.f);
    if (finishoutput(out, ok)) return true;
    why = "cannot write " + quoted(out.name) + ": " + std::strerror(errno ? errno : EIO);
    return false;
}

// Closes the output's descriptors once it is done with.
void releaseoutput(outfile& out);

// Drops every output not committed: buffered data discarded (never flushed),
// temporary files removed, descriptors' flags restored.
void abandonoutputs();

// From a signal handler, before the process ends at once: removes what a stop
// must not leave (named temporary files). Unnamed files go with
// the process; what already went to a pipe, device or descriptor stays, cut
// where it was.
void stopnow();

// A folder path with its trailing slashes removed ("/" stays "/").
std::string withoutslash(const std::string& path);
std::string folderof(const std::string& path);
std::string basenameof(const std::string& path);
