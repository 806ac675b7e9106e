// The headless tool's output files, and the rules every one of them follows:
//   - a new name or a regular file is written atomically: a temporary file
//     ".chromasweep-XXXXXX" in the same folder, flushed, fsynced and renamed
//     over the name at the end, so a reader never sees half a file;
//   - a symlink is followed, and its target is written that way in the
//     target's own folder (the link stays a link);
//   - an existing character device or FIFO is opened and written directly:
//     no temporary file, no rename (a /dev/null stays a device);
//   - "-" is standard output;
//   - a socket, a block device, a folder, an empty name, a folder that cannot
//     be written in, and the same file named twice are usage errors.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

enum outkind { OUTNONE, OUTATOMIC, OUTDIRECT, OUTSTDOUT };

struct outfile {
    std::string option; // "png", "grid", ... for messages
    std::string name;   // as given on the command line
    int kind = OUTNONE;
    std::string target; // the path finally written (symlinks resolved)
    std::string temp;   // the temporary file while open (OUTATOMIC)
    std::FILE* f = nullptr;
    bool seekable = false; // a regular file: it can be sought in
};

// Classifies the output named name for option; "" when it may be written,
// else the one-line reason it is a usage error. Nothing is created.
std::string planoutput(outfile& out, const std::string& option, const std::string& name);

// The usage error when two of the planned outputs are the same file (or more
// than one is standard output); "" when they are all distinct.
std::string distinctoutputs(const std::vector<const outfile*>& outs);

// Opens the output for writing (the temporary file, the device or FIFO, or
// standard output). false with errno set on failure.
bool openoutput(outfile& out);

// Finishes the output: on ok, flushes, fsyncs and renames into place (or
// flushes the device or standard output); otherwise, and when anything of
// that fails, removes the temporary file. false when the output was not
// written whole (errno tells why).
bool closeoutput(outfile& out, bool ok);

// Removes every temporary file still open (a stop signal or a failure).
void abandonoutputs();

// A folder path with its trailing slashes removed ("/" stays "/").
std::string withoutslash(const std::string& path);
std::string folderof(const std::string& path);
bool writablefolder(const std::string& dir);

// Creates files with 0666 & ~mask, as creat() would (read once at start).
void setfilemask(unsigned mask);
