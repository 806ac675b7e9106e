// chromasweep-headless: runs the program's own start-up and generations on the
// memory display, with the clock fixed to a seed and the key pressed after
// the last generation asked for, and writes what the screen, palette and grid
// hold then. See usage() and the man page.
#include "driver.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/memdisplay.h"

#include <png.h>

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const PROGRAM = "chromasweep-headless";

struct options {
    // Tells --seed 0 apart from no seed at all; without a seed the clock is left running.
    bool seeded = false;
    long seed = 0;
    long generations = 1;
    // An empty path means that output was not asked for.
    std::string png, frames, grid, screen, palette;
    bool quiet = false;
};

options opt;
mode_t filemask = 022; // the process's umask, read once at start
// Number of the signal that asked the run to stop, or 0. The handler writes it while other code
// runs, hence volatile sig_atomic_t.
volatile std::sig_atomic_t stopsignal = 0;
long done = 0; // generations completed
std::chrono::steady_clock::time_point started;
std::chrono::steady_clock::time_point lastbar;
// Set once a bar has been drawn; only then does the end of the run owe the terminal a newline.
bool barshown = false;
bool failed = false;
std::string failure;

// What the run left, captured after the last generation, before shutdown.
std::vector<unsigned char> gridbytes, screenbytes, palettebytes;

void usage(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: %s [OPTION]...\n"
        "Run chromasweep without a display and write what it shows.\n"
        "\n"
        "  --seed N          clock reading whose low 16 bits are N (0 to 65535);\n"
        "                    default: the clock, as the program reads it\n"
        "  --generations N   generations to run after start-up (0 to 2147483647,\n"
        "                    default 1)\n"
        "  --png FILE        the screen as seen, 640x480 RGB PNG\n"
        "  --frames DIR      a PNG after every generation: DIR/frame-00001.png ...\n"
        "  --grid FILE       the 307200 cells, raw, column by column\n"
        "  --screen FILE     the screen memory, raw, row by row\n"
        "  --palette FILE    the 256 palette entries, 768 bytes of 6-bit red, green, blue\n"
        "  --quiet           no progress bar and no summary line\n"
        "  --help            this text\n"
        "  --version         the version\n"
        "\n"
        "Exit status: 0 done; 1 a failure while running or writing; 2 bad usage;\n"
        "130 or 143 stopped by SIGINT or SIGTERM (nothing written).\n",
        PROGRAM);
}

// Called only while parse() runs, before any folder or file has been made, so it can exit without
// cleaning up.
[[noreturn]] void badusage(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, why.c_str());
    std::exit(2);
}

// Takes plain digits only: an empty text, a sign or a space is refused, as is anything over ten
// digits, which keeps strtol from overflowing a 64-bit long. Leading zeros are fine within that
// length, so 007 is 7. badusage() does not return, so the caller gets a value from 0 to max.
long number(const char* name, const char* text, long max) {
    const std::size_t n = std::strlen(text);
    bool digits = n > 0 && n <= 10;
    for (std::size_t k = 0; digits && k < n; ++k) digits = text[k] >= '0' && text[k] <= '9';
    const long value = digits ? std::strtol(text, nullptr, 10) : -1;
    if (!digits || value > max)
        badusage(std::string("--") + name + ": '" + text + "' is not a number from 0 to " +
                 std::to_string(max));
    return value;
}

// "a/b.png" gives "a", "b.png" gives "." and "/b.png" gives "/", which would be an empty string if
// it were simply cut at the slash.
std::string folderof(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writablefolder(const std::string& dir) {
    struct stat st;
    // Creating or renaming a file in a folder needs both write and search permission on the
    // folder.
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           access(dir.c_str(), W_OK | X_OK) == 0;
}

// Run before the first generation, so a mistyped path is reported at once and not after a long
// run. The folder's permissions are what count: an existing file is replaced by a rename, not
// opened for writing.
void checkoutput(const char* name, const std::string& file) {
    if (file.empty()) return;
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        badusage(std::string("--") + name + ": '" + file + "' is a folder");
    if (!writablefolder(folderof(file)))
        badusage(std::string("--") + name + ": cannot write in folder '" + folderof(file) + "'");
}

void parse(int argc, char** argv) {
    enum { SEED = 1, GENERATIONS, PNG, FRAMES, GRID, SCREEN, PALETTE, QUIET, HELP, VERSION };
    static const option longs[] = {
        {"seed", required_argument, nullptr, SEED},
        {"generations", required_argument, nullptr, GENERATIONS},
        {"png", required_argument, nullptr, PNG},
        {"frames", required_argument, nullptr, FRAMES},
        {"grid", required_argument, nullptr, GRID},
        {"screen", required_argument, nullptr, SCREEN},
        {"palette", required_argument, nullptr, PALETTE},
        {"quiet", no_argument, nullptr, QUIET},
        {"help", no_argument, nullptr, HELP},
        {"version", no_argument, nullptr, VERSION},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int c;
    // The leading colon makes getopt_long return ':' for a missing value, which gets its own
    // message; opterr = 0 silences the library's messages. An option given twice keeps its last
    // value, and --help or --version exits as soon as it is reached.
    while ((c = getopt_long(argc, argv, ":", longs, nullptr)) != -1) {
        switch (c) {
        case SEED:
            opt.seed = number("seed", optarg, 65535);
            opt.seeded = true;
            break;
        case GENERATIONS:
            opt.generations = number("generations", optarg, 2147483647L);
            break;
        case PNG:
            opt.png = optarg;
            break;
        case FRAMES:
            opt.frames = optarg;
            break;
        case GRID:
            opt.grid = optarg;
            break;
        case SCREEN:
            opt.screen = optarg;
            break;
        case PALETTE:
            opt.palette = optarg;
            break;
        case QUIET:
            opt.quiet = true;
            break;
        case HELP:
            usage(stdout);
            std::exit(0);
        case VERSION:
            std::printf("%s 1.0.0\n", PROGRAM);
            std::exit(0);
        case ':':
            badusage(std::string("option '") + argv[optind - 1] + "' needs a value");
        default:
            badusage(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc) badusage(std::string("unexpected argument '") + argv[optind] + "'");
    checkoutput("png", opt.png);
    checkoutput("grid", opt.grid);
    checkoutput("screen", opt.screen);
    checkoutput("palette", opt.palette);
    // An existing folder must be writable. A missing one needs a writable parent, because main()
    // creates a single level with mkdir.
    if (!opt.frames.empty()) {
        struct stat st;
        const bool exists = stat(opt.frames.c_str(), &st) == 0;
        if (exists && !writablefolder(opt.frames))
            badusage("--frames: cannot write in folder '" + opt.frames + "'");
        if (!exists && !writablefolder(folderof(opt.frames)))
            badusage("--frames: cannot create '" + opt.frames + "' in folder '" +
                     folderof(opt.frames) + "'");
    }
}

// --- writing files: to a temporary file in the same folder, then renamed ----

struct tempfile {
    std::string path, temp;
    std::FILE* f = nullptr;
};

// "out/a.png" is written as "out/.a.png." plus six characters picked by mkstemp. Being in the same
// folder keeps the later rename within one file system, so the target is replaced in one step.
// After success the caller must call finishtemp(), which closes the file; after failure nothing is
// left to close or remove.
bool opentemp(tempfile& t, const std::string& path) {
    t.path = path;
    const std::string dir = folderof(path);
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    t.temp = dir + "/." + name + ".XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer;
    // the real name is copied back afterwards.
    std::vector<char> buf(t.temp.begin(), t.temp.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) return false;
    t.temp = buf.data();
    fchmod(fd, 0666 & ~filemask); // mkstemp makes 0600; give what creat() would
    t.f = fdopen(fd, "wb");
    if (t.f == nullptr) {
        // A failed fdopen leaves the descriptor open, so it is closed here and the empty file
        // removed.
        close(fd);
        unlink(t.temp.c_str());
        return false;
    }
    return true;
}

// Closes and renames; on any failure (or a stop signal) removes the temporary file.
bool finishtemp(tempfile& t, bool ok) {
    // The stdio buffer must reach the kernel before fsync can push it to disk.
    ok = ok && std::fflush(t.f) == 0 && fsync(fileno(t.f)) == 0;
    // fclose stands first so that it runs even when ok is already false; the other way round, a
    // failed write would leak the file.
    ok = (std::fclose(t.f) == 0) && ok;
    ok = ok && stopsignal == 0 && std::rename(t.temp.c_str(), t.path.c_str()) == 0;
    if (!ok) unlink(t.temp.c_str());
    return ok;
}

void fail(const std::string& what) {
    // The first failure is the one reported; later ones are often its consequences.
    if (failed) return;
    failed = true;
    failure = what;
}

void writeraw(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (path.empty()) return;
    tempfile t;
    // Cleared so that a zero afterwards means no cause was recorded, as with an error inside
    // libpng; the message then falls back to EIO.
    errno = 0;
    if (!opentemp(t, path)) return fail("cannot write '" + path + "': " + std::strerror(errno));
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), t.f) == bytes.size();
    // A file dropped because of a stop signal is not a failure; main() turns the signal into the
    // exit status.
    if (!finishtemp(t, ok) && stopsignal == 0)
        fail("cannot write '" + path + "': " + std::strerror(errno ? errno : EIO));
}

void pngerror(png_structp png, png_const_charp) {
    // libpng does not allow an error handler to return, so this jumps back to the setjmp in
    // encodepng(), which frees the structures and returns false.
    png_longjmp(png, 1);
}
void pngwarning(png_structp, png_const_charp) {}

// Encodes the screen into f; false when libpng reports an error.
bool encodepng(std::FILE* f, const unsigned char* screen, const unsigned char* palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Static storage keeps its contents defined across the longjmp, and one row buffer serves all
    // the pictures.
    static unsigned char row[640 * 3];
    // Must come before the calls that write, since an error in one of them jumps here with a
    // nonzero value. The file stays open for finishtemp() to close and remove.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, 640, 480, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Each palette entry takes three bytes, so a screen byte of 5 picks bytes 15, 16 and
            // 17.
            const unsigned char* p = palette + 3 * screen[y * 640 + x];
            for (int k = 0; k < 3; ++k) row[3 * x + k] = intensity8(p[k]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The screen as a viewer sees it: each pixel's palette entry, 6-bit
// intensities made 8-bit.
void writepng(const std::string& path, const unsigned char* screen, const unsigned char* palette) {
    tempfile t;
    errno = 0;
    if (!opentemp(t, path)) return fail("cannot write '" + path + "': " + std::strerror(errno));
    const bool ok = encodepng(t.f, screen, palette);
    if (!finishtemp(t, ok) && stopsignal == 0)
        fail("cannot write '" + path + "': " + std::strerror(errno ? errno : EIO));
}

// Palette values are copied unscaled, as --palette writes them; the widening to 8 bits happens in
// encodepng(). Vectors that already have the right size are reused without a new allocation.
void capturescreen(std::vector<unsigned char>& screen, std::vector<unsigned char>& palette) {
    screen.resize(640 * 480);
    copyscreen(screen.data());
    palette.resize(768);
    const rgb6* p = graphpalette();
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = p[i].r;
        palette[3 * i + 1] = p[i].g;
        palette[3 * i + 2] = p[i].b;
    }
}

// --- the run ------------------------------------------------------------------

void progress(bool final) {
    if (opt.quiet || !isatty(STDERR_FILENO)) return;
    const auto now = std::chrono::steady_clock::now();
    // Runs shorter than a second show no bar, and longer ones redraw it at most ten times a
    // second.
    if (!final &&
        (now - started < std::chrono::seconds(1) || now - lastbar < std::chrono::milliseconds(100)))
        return;
    if (final && !barshown) return;
    lastbar = now;
    barshown = true;
    // Zero generations count as complete, which avoids dividing by zero. For 250 of 1000, part is
    // 0.25: 10 marks, then 30 spaces, and 25%.
    const double part = opt.generations ? double(done) / double(opt.generations) : 1.0;
    const int filled = static_cast<int>(part * 40);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%% %ld/%ld", filled,
                 "########################################", 40 - filled, "",
                 static_cast<int>(part * 100), done, opt.generations);
    if (final) std::fputc('\n', stderr);
}

void beforekeytest(cell** pixel) {
    // A stop pushes a key so that the program ends by its normal path, without capturing the
    // screen or grid.
    if (stopsignal != 0) {
        pushkey(27);
        return;
    }
    // On entry done counts finished generations, so the start-up picture at 0 gets no frame and
    // the first file is frame-00001.png. This comes before the end test so that the last
    // generation gets its frame too. Numbers over five digits simply make the name longer.
    if (!opt.frames.empty() && done > 0 && !failed) {
        static std::vector<unsigned char> s, p;
        capturescreen(s, p);
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05ld.png", done);
        writepng(opt.frames + name, s.data(), p.data());
    }
    // With --generations 2 the calls see done as 0, 1 and 2: the first two let a generation run,
    // the third captures the result and presses the key. With 0, the start-up state is captured. A
    // failed frame ends the run early in the same way.
    if (done == opt.generations || failed) {
        if (!opt.grid.empty()) {
            gridbytes.resize(640 * 480);
            // Copied now because the output files are written only after runprogram() has
            // returned. Column x starts at x * 480, the column by column order that --grid
            // promises.
            for (int x = 0; x < 640; ++x) std::memcpy(&gridbytes[x * 480], pixel[x], 480);
        }
        capturescreen(screenbytes, palettebytes);
        pushkey(' ');
        return;
    }
    progress(false);
    ++done; // the generation about to run
}

void onsignal(int sig) {
    // Storing the number is all that is done inside the handler; beforekeytest(), finishtemp() and
    // main() act on it later.
    stopsignal = sig;
}

} // namespace

int main(int argc, char** argv) {
    parse(argc, argv);
    // umask can be read only by setting it, so the second call puts the value back. Both come
    // before mkdir, which then applies the user's mask to 0777.
    filemask = umask(0);
    umask(filemask);
    // An existing name is accepted because parse() has already found it to be a writable folder.
    if (!opt.frames.empty() && mkdir(opt.frames.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "%s: cannot create '%s': %s\n", PROGRAM, opt.frames.c_str(),
                     std::strerror(errno));
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    // With the default action a signal would end the process on the spot and could leave a
    // temporary file behind.
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    selectdisplay(&memorydisplay);
    // The seed is at most 65535, so the whole clock reading equals its low 16 bits.
    if (opt.seeded) fixclock(static_cast<std::time_t>(opt.seed));
    started = lastbar = std::chrono::steady_clock::now();
    const int status = runprogram(beforekeytest);
    // Taken before the output files are written, so the rate covers start-up, the generations and
    // any frames, but not those files.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Looked at before status, so a stopped run reports 128 plus the signal: 130 for SIGINT, 143
    // for SIGTERM.
    if (stopsignal != 0) {
        if (barshown) std::fputc('\n', stderr);
        return 128 + stopsignal;
    }
    if (status != 0) {
        std::fprintf(stderr, "%s: the run could not start\n", PROGRAM);
        return 1;
    }
    progress(true);
    // After a failed frame none of these files is written. If one of them fails, the rest are
    // still tried, and fail() keeps the first message.
    if (!failed) {
        writeraw(opt.grid, gridbytes);
        writeraw(opt.screen, screenbytes);
        writeraw(opt.palette, palettebytes);
        if (!opt.png.empty()) writepng(opt.png, screenbytes.data(), palettebytes.data());
    }
    // Catches a signal that came during the writing, when finishtemp() discards the file in hand.
    if (stopsignal != 0) return 128 + stopsignal;
    if (failed) {
        std::fprintf(stderr, "%s: %s\n", PROGRAM, failure.c_str());
        return 1;
    }
    if (!opt.quiet)
        std::fprintf(stderr, "%ld generations in %.3f s, %.1f generations/s\n", done, seconds,
                     seconds > 0 ? double(done) / seconds : 0.0);
    return 0;
}
