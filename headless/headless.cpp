// chromasweep-headless: runs the program's own start-up and generations on the
// memory display, with the clock fixed to a seed and the key pressed after
// the last generation asked for, and writes what the screen, palette and grid
// hold then. See --help and the man page.
#include "cli/options.h"
#include "display/memdisplay.h"
#include "driver.h"
#include "headless/commandline.h"
#include "headless/recorder.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/posix/signals.h"
#include "platform/progname.h"
#include "platform/stdfds.h"
#include "record/output.h"
#include "record/record.h"
#include "record/recording.h"
#include "record/snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char* const PROGRAM = "chromasweep-headless";

headlessoptions& opt = headlessopt;
long done = 0;     // generations completed
unsigned seed = 0; // the run's, known before it starts: every file names it

// What the recordings say of the run they record.
origin recordedorigin() {
    return {seed, opt.generations, opt.every};
}
std::chrono::steady_clock::time_point started;
std::chrono::steady_clock::time_point lastbar;
volatile bool barshown = false;
std::atomic<bool> failed{false};
std::mutex failurelock; // guards failure
std::string failure;

// What the run left, captured after the last generation, before shutdown.
snapshot last;

void usagetail(std::FILE* out) {
    std::fprintf(out, "\n"
                      "Photosensitivity: the whole picture changes colour every generation, so a\n"
                      "recording flashes. --every 6 --fps 2 gives a calm one.\n");
    if (!videoavailable())
        std::fprintf(out, "This build has no --video: FFmpeg's development packages were missing\n"
                          "when it was built (scripts/video installs them and builds again).\n");
    std::fprintf(out, "\n"
                      "FILE may be '-' or /dev/fd/N (that descriptor, from where it stands; so is\n"
                      "any name of a file the tool was given as a descriptor), a device or a FIFO\n"
                      "(written directly), or a file: the outputs that are files are written\n"
                      "whole, all of them or none, keeping the old files' modes, ACLs and\n"
                      "attributes. Never to a terminal. Links are followed by the kernel.\n"
                      "\n"
                      "Exit status: 0 done; 1 a failure while running or writing (out of memory,\n"
                      "descriptors or threads too); 2 bad usage; 128 + the signal's number when\n"
                      "stopped by a signal such as SIGINT, SIGTERM, SIGHUP or SIGQUIT (the frames\n"
                      "finished until then stay; nothing else is written).\n");
}

// Removes what a stop must not leave of the recordings (the frames folder
// this run made, while empty). Safe in a signal handler.
void stoprecordings() {
    for (std::size_t j = 0; j < recordingkindcount; ++j)
        if (recordingkinds[j]->stop != nullptr) recordingkinds[j]->stop();
}

// Ends the tool with status (2, bad usage, unless said) and one line.
[[noreturn]] void badusage(const std::string& why, int status = 2) {
    abandonoutputs();
    stoprecordings();
    std::fprintf(stderr, "%s: %s\n", PROGRAM, why.c_str());
    std::exit(status);
}

void planfile(outfile& out, const char* option, const char* name) {
    std::string why;
    const int status = planoutput(out, option, name, why);
    if (status != 0) badusage(why, status);
}

// The options that name one output file each, in the order they are
// written and named in messages.
struct fileoption {
    int id;
    const char* option;
    outfile* out;
};
const fileoption fileoptions[] = {{PNG, "png", &opt.png},
                                  {GRID, "grid", &opt.grid},
                                  {SCREEN, "screen", &opt.screen},
                                  {PALETTE, "palette", &opt.palette}};

// The row of fileoptions for option id, or nullptr.
const fileoption* fileoptionof(int id) {
    for (const fileoption& f : fileoptions)
        if (f.id == id) return &f;
    return nullptr;
}

// The recordings asked for, each at its kind's place in recordingkinds (the
// order they are begun, written and named in; kind nullptr: not asked for):
// a fixed table, since the output book keeps outputs by address.
struct recorded {
    const recordingkind* kind = nullptr;
    outfile out;        // a kind written into one file
    std::string folder; // a kind written into a folder
};
recorded recordings[8];

// The recording of kind k.
recorded& recordingof(const recordingkind* k) {
    std::size_t j = 0;
    while (recordingkinds[j] != k) ++j;
    if (j >= std::size(recordings)) std::abort(); // (room for every kind)
    recordings[j].kind = k;
    return recordings[j];
}

// The recordings asked for, in order.
std::vector<recorded*> recordingsinorder() {
    std::vector<recorded*> in;
    for (std::size_t j = 0; j < recordingkindcount; ++j)
        if (recordings[j].kind != nullptr) in.push_back(&recordings[j]);
    return in;
}

// The options of the kinds for which take is true, as a list ("--gif and
// --video").
std::string kindoptions(bool (*take)(const recordingkind*)) {
    std::vector<std::string> options;
    for (std::size_t j = 0; j < recordingkindcount; ++j)
        if (take(recordingkinds[j]))
            options.push_back(std::string("--") + recordingkinds[j]->option);
    std::string list;
    for (std::size_t i = 0; i < options.size(); ++i)
        list += (i == 0 ? "" : i + 1 == options.size() ? " and " : ", ") + options[i];
    return list;
}

// The outputs that are files (all but the frames), in the order they are
// written, named in messages and given their names: the screen's PNG, the
// recordings, the raw files.
std::vector<outfile*> fileoutputs() {
    std::vector<outfile*> outs = {&opt.png};
    for (recorded* r : recordingsinorder()) outs.push_back(&r->out);
    for (outfile* o : {&opt.grid, &opt.screen, &opt.palette}) outs.push_back(o);
    return outs;
}

// The outputs other than the frames, as planned.
std::vector<const outfile*> plannedoutputs() {
    std::vector<const outfile*> outs;
    for (const outfile* o : fileoutputs())
        if (o->kind != OUTNONE) outs.push_back(o);
    return outs;
}

// Whether a recording asked for is one for which take is true.
bool anyrecording(bool (*take)(const recordingkind*)) {
    for (const recorded* r : recordingsinorder())
        if (take(r->kind)) return true;
    return false;
}

// Whether any recording is asked for.
bool recording() {
    return anyrecording([](const recordingkind*) { return true; });
}

// Plans the recording of kind k into name, which the kind checks (a folder
// kind's name is planned once the files are).
void planrecording(const recordingkind* k, const char* name) {
    recorded& r = recordingof(k);
    if (k->planfolder != nullptr) {
        r.folder = name;
        return;
    }
    planfile(r.out, k->option, name);
    const std::string why = k->check(r.out);
    if (!why.empty()) badusage(std::string("--") + k->option + ": " + quoted(name) + ": " + why);
}

// The option's name in the tool's table.
const char* optionname(int id) {
    for (std::size_t i = 0; i < headlessoptioncount; ++i)
        if (headlessoptiontable[i].id == id) return headlessoptiontable[i].name;
    return "";
}

// The outputs named, in the command line's order (headlessnamed), planned once every option
// is read (so --help and --version touch no file).
std::vector<std::pair<int, std::string>>& named = headlessnamed;

void planoutputs() {
    for (const auto& [id, value] : named) {
        if (const recordingkind* k = recordingkindfor(optionname(id))) {
            planrecording(k, value.c_str());
        } else {
            const fileoption* f = fileoptionof(id);
            planfile(*f->out, f->option, value.c_str());
        }
    }
}

const commandline COMMANDLINE = {headlessoptiontable,
                                 headlessoptioncount,
                                 false,
                                 "[OPTION]...",
                                 "Run chromasweep without a display and write what it shows.",
                                 usagetail};

void parse(int argc, char** argv) {
    parseoptions(argc, argv, COMMANDLINE, headlesstake, usageerror); // (nothing is planned yet)
    planoutputs();
    const std::vector<const outfile*> outs = plannedoutputs();
    const std::string same = distinctoutputs(outs);
    if (!same.empty()) badusage(same);
    if (opt.everygiven && !recording())
        badusage("--every: no output uses it (" +
                 kindoptions([](const recordingkind*) { return true; }) + " do)");
    auto rated = [](const recordingkind* k) { return k->rated; };
    if (opt.fpsgiven && !anyrecording(rated))
        badusage("--fps: no output uses it (" + kindoptions(rated) + " do)");
    const bool scaled =
        anyrecording([](const recordingkind* k) { return k->defaultscale != nullptr; });
    if (opt.scalegiven && !scaled)
        badusage("--scale: no output uses it (only " +
                 kindoptions([](const recordingkind* k) { return k->defaultscale != nullptr; }) +
                 " does)");
    if (recording() && opt.generations / opt.every == 0)
        badusage("nothing to record: --every " + std::to_string(opt.every) +
                 " is more than --generations " + std::to_string(opt.generations));
    for (recorded* r : recordingsinorder())
        if (opt.scale == 0 && r->kind->defaultscale != nullptr)
            opt.scale = r->kind->defaultscale(r->out);
    for (recorded* r : recordingsinorder()) {
        if (r->kind->planfolder == nullptr) continue;
        std::string why;
        const int status = r->kind->planfolder(r->folder, opt.generations, opt.every, outs, why);
        if (status != 0) badusage(why, status);
    }
}

// --- writing files (see output.h for where and how) ----------------------------

// The first failure is kept (from the run or the recorder's writer).
void fail(const std::string& what) {
    std::lock_guard<std::mutex> hold(failurelock);
    if (failed) return;
    failure = what;
    failed = true;
}

// A failure to write out, for the reason given.
void failwrite(const outfile& out, const std::string& why) {
    fail("cannot write " + quoted(out.name) + ": " + why);
}

// Writes one output through write(f); a failure is recorded. (A stop signal
// never returns here: its handler ends the process.)
template <class F> void writeoutput(outfile& out, F write) {
    if (out.kind == OUTNONE || failed) return;
    std::string why;
    if (!writewhole(out, write, why)) fail(why);
}

void writeraw(outfile& out, const std::vector<unsigned char>& bytes) {
    writeoutput(out, [&](std::FILE* f) {
        return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    });
}

// The screen as a viewer sees it: each pixel's palette entry, 6-bit
// intensities made 8-bit.
void writepng(outfile& out, const unsigned char* screen, const unsigned char* palette,
              const origin& from) {
    writeoutput(out, [&](std::FILE* f) { return encodepng(f, screen, palette, &from); });
}

// --- the run ------------------------------------------------------------------

void progress(bool final) {
    if (opt.quiet || !isatty(STDERR_FILENO)) return;
    const auto now = std::chrono::steady_clock::now();
    if (!final &&
        (now - started < std::chrono::seconds(1) || now - lastbar < std::chrono::milliseconds(100)))
        return;
    if (final && !barshown) return;
    lastbar = now;
    barshown = true;
    const double part = opt.generations ? double(done) / double(opt.generations) : 1.0;
    const int filled = static_cast<int>(part * 40);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%% %ld/%ld", filled,
                 "########################################", 40 - filled, "",
                 static_cast<int>(part * 100), done, opt.generations);
    if (final) std::fputc('\n', stderr);
}

// The animations, written as the run goes: opened before the first
// generation, a frame per recorded generation, finished after the last.
void beginrecording() {
    std::string why;
    for (recorded* r : recordingsinorder()) {
        if (r->kind->planfolder != nullptr) continue; // (begun right after planning)
        if (!openoutput(r->out)) return failwrite(r->out, std::strerror(errno));
        if (!r->kind->begin(r->out, opt.fps, static_cast<int>(opt.scale), recordedorigin(), why))
            return failwrite(r->out, why);
    }
}

// A recorded generation, in order, on the recorder's writer thread: its
// frame (the PNG made by the recorder's pool), then the animations' frames.
void writerecorded(long n, const unsigned char* s, const unsigned char* p,
                   const std::vector<unsigned char>& png) {
    std::string why;
    try {
        for (recorded* r : recordingsinorder()) {
            if (failed) break;
            if (r->kind->planfolder != nullptr) {
                if (!r->kind->frame(n, s, p, png, why)) fail(why); // (the reason names the file)
            } else if (r->out.f != nullptr && !r->kind->frame(n, s, p, png, why)) {
                failwrite(r->out, why);
            }
        }
    } catch (const std::bad_alloc&) {
        fail(std::strerror(ENOMEM));
    }
}

// Finishes one animation with end (or, with ok false, frees it with
// abandon, writing nothing more), then closes its output; it is renamed into
// place with the others at the end.
void endanimation(outfile& out, bool ok, bool (*end)(std::string&), void (*abandon)()) {
    if (out.f == nullptr) return;
    std::string why;
    const bool written = ok && end(why);
    if (ok && !written) failwrite(out, why);
    abandon();
    if (!finishoutput(out, written) && written) failwrite(out, std::strerror(errno));
}

// Finishes the animations; with ok false (a failure or a stop) nothing of
// them stays but what already went to a pipe or device.
void endrecording(bool ok) {
    for (recorded* r : recordingsinorder()) {
        if (r->kind->planfolder == nullptr) {
            endanimation(r->out, ok, r->kind->end, r->kind->abandon);
        } else {
            std::string why;
            if (ok && !r->kind->end(why)) fail(why);
            if (!ok) r->kind->abandon();
        }
    }
}

// After each generation: the recorded ones handed to the recorder; a
// failure (of a write on the recorder's thread) ends the run.
bool aftergeneration(const run& r) {
    const long n = r.generation;
    done = n;
    if (recording() && n > 0 && n % opt.every == 0 && !failed) recordgeneration(n);
    progress(false);
    return !failed;
}

// What the run left, taken as it ends.
void atend(const run& r) {
    takesnapshot(opt.grid.kind != OUTNONE ? r.pixel : nullptr, last);
}

// A stop ends the process at once, wherever the run is (in an encoder, or a
// write to a stalled reader): nothing half-written stays, what went to a
// stream stays cut there, and the status tells which signal it was.
void onsignal(int sig) {
    stopnow();
    stoprecordings();
    if (barshown) {
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, "\n", 1);
    }
    _exit(128 + sig);
}

// Drops every output not committed yet.
void abandonall() {
    endrecording(false);
    abandonoutputs();
    stoprecordings();
}

// The tool, once its stop handling is in place.
int tool(int argc, char** argv) {
    parse(argc, argv);
    seed = static_cast<unsigned>(runseed(opt.seeded ? opt.seed : NOSEED));
    std::string why;
    // A folder is made at once, before anything else can fail.
    for (recorded* r : recordingsinorder())
        if (r->kind->planfolder != nullptr &&
            !r->kind->begin(r->out, opt.fps, static_cast<int>(opt.scale), recordedorigin(), why))
            badusage(why, 1);

    selectdisplay(&memorydisplay);
    started = lastbar = std::chrono::steady_clock::now();
    beginrecording();
    if (recording() &&
        !startrecorder(writerecorded, anyrecording([](const recordingkind* k) { return k->pngs; }),
                       seed, why)) {
        abandonall();
        std::fprintf(stderr, "%s: %s\n", PROGRAM, why.c_str());
        return 1;
    }
    const int status = runprogram(seed, opt.generations, {aftergeneration, atend});
    if (recording()) stoprecorder(); // everything handed over is written
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (status != 0) {
        abandonall();
        std::fprintf(stderr, "%s: the run could not start\n", PROGRAM);
        return 1;
    }
    progress(true);
    endrecording(!failed);
    writeraw(opt.grid, last.grid);
    writeraw(opt.screen, last.screen);
    writeraw(opt.palette, last.palette);
    writepng(opt.png, last.screen.data(), last.palette.data(), {seed, done, 0});
    // Every output is whole: only now does any old file give way.
    std::vector<outfile*> outs;
    for (outfile* o : fileoutputs()) outs.push_back(o);
    if (!failed && commitoutputs(outs, why) != 0) fail(why);
    if (failed) {
        abandonall();
        std::fprintf(stderr, "%s: %s\n", PROGRAM, failure.c_str());
        return 1;
    }
    if (!opt.quiet)
        std::fprintf(stderr, "%ld generation%s of seed %u in %.3f s, %.1f generations/s\n", done,
                     done == 1 ? "" : "s", seed, seconds,
                     seconds > 0 ? double(done) / seconds : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    openstdfds(); // before any file is opened
    setprogramname(PROGRAM);
    // A stop ends the run at once (onsignal), from before anything that can
    // make a file or folder.
    onstopsignals(onsignal);
    try {
        return tool(argc, argv);
    } catch (const std::bad_alloc&) {
        abandonall();
        std::fprintf(stderr, "%s: %s\n", PROGRAM, std::strerror(ENOMEM));
        return 1;
    }
}
