// chromasweep-headless, run as a user runs it: its command line, its outputs,
// and that a failed or stopped run leaves no file behind.
#include "automaton/grid.h"
#include "random/random.h"

#include "headless.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Rows share one folder, and no row that succeeds names an output, so "sub" stays the sole entry
// besides stderr.txt for the whole table.
TEST_F(headlesstest, CommandLines) {
    fs::create_directory(dir / "sub");
    struct row {
        std::string args;
        int status;
        std::string err; // a part of standard error
    };
    // Limits are tried on both sides: 65535 passes and 65536 fails. A value is checked even when a
    // later one replaces it, so 70000 followed by 5 is still an error. Shortened names work while
    // only one option fits: --gen can only be --generations, but --g also fits --gif and --grid.
    const row rows[] = {
        {"--seed 5 --generations 0 --quiet", 0, ""},
        {"--seed=5 --generations=2 --quiet", 0, ""},
        {"--seed 70000 --seed 5 --generations 0 --quiet", 2, "--seed: '70000' is not a number"},
        {"--seed 5 --seed 65535 --generations 0 --quiet", 0, ""},
        {"--seed 65536", 2, "'65536' is not a number from 0 to 65535"},
        {"--seed -1", 2, "--seed: '-1' is not a number"},
        {"--seed 0x10", 2, "--seed: '0x10' is not a number"},
        {"--seed ''", 2, "--seed: '' is not a number"},
        {"--generations 2147483648", 2, "from 0 to 2147483647"},
        {"--generations 12abc", 2, "--generations: '12abc'"},
        {"--seed", 2, "option '--seed' requires an argument"},
        {"--se", 2, "option '--seed' requires an argument"},
        {"--colour red", 2, "unrecognized option '--colour'"},
        {"--g 5", 2, "option '--g' is ambiguous; possibilities: '--generations' '--gif' '--grid'"},
        {"--gen 0 --quiet", 0, ""},
        {"--quiet=1", 2, "option '--quiet' doesn't allow an argument"},
        {"-x", 2, "invalid option -- 'x'"},
        // inside a cluster, the cluster's own letter is blamed, never the
        // argument before it
        {"'' -\xc3\xa9x", 2, "invalid option -- $'\\303'"},
        {"--quiet -xy", 2, "invalid option -- 'x'"},
        {"--png F -\xc3\xa9x", 2, "invalid option -- $'\\303'"},
        {"-- --quiet", 2, "unexpected argument '--quiet'"},
        {"--png=-x --x", 2, "unrecognized option '--x'"},
        {"--scale 2 --png x", 2, "--scale: no output uses it"},
        {"--fps 10 --grid g", 2, "--fps: no output uses it"},
        {"--every 2 --png x", 2, "--every: no output uses it"},
        {"stray", 2, "unexpected argument 'stray'"},
        {"--png nowhere/out.png", 2, "--png: cannot write in folder 'nowhere'"},
        {"--grid sub", 2, "--grid: 'sub' is a folder"},
        {"--frames nowhere/frames", 2, "--frames: cannot create 'nowhere/frames'"},
        {"--help", 0, ""},
        {"--version", 0, ""},
        {"--png ''", 2, "--png: an empty file name"},
        {"--grid ''", 2, "--grid: an empty file name"},
        {"--palette ''", 2, "--palette: an empty file name"},
        {"--frames ''", 2, "--frames: an empty folder name"},
        {"--png x --grid x", 2, "'x' and 'x' are the same file"},
        {"--png x --grid sub/../x", 2, "are the same file"},
        {"--png - --grid -", 2, "only one output can be '-'"},
        {"--screen /dev/null --palette /dev/null", 2, "are the same file"},
    };
    for (const row& r : rows) {
        const result got = run(r.args);
        EXPECT_EQ(got.status, r.status) << r.args << ": " << got.err;
        // An empty err makes no demand on standard error; it does not mean that nothing may be
        // said.
        if (!r.err.empty()) {
            EXPECT_NE(got.err.find(r.err), std::string::npos) << r.args << ": " << got.err;
        }
        if (r.status == 2) {
            // files() leaves out stderr.txt, so the one entry is "sub"; an output or temporary
            // file left by the row would make it two.
            EXPECT_EQ(files().size(), 1u) << r.args << ": nothing written";
            // withouttry keeps the newline that ends the message and drops the hint after it, so a
            // proper message counts exactly one newline.
            const std::string line = withouttry(got.err);
            EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << r.args << ": one line";
        }
    }
}

TEST_F(headlesstest, SameSeedSameFiles) {
    const std::string outs = " --grid g1 --screen s1 --palette p1 --png i1.png";
    ASSERT_EQ(run("--seed 77 --generations 30 --quiet" + outs).status, 0);
    std::string again = outs;
    // The names end in 1 and no option has that digit, so this turns g1 into g2 and i1.png into
    // i2.png and changes nothing else. The seed is outside this string and stays 77.
    for (char& c : again)
        if (c == '1') c = '2';
    ASSERT_EQ(run("--seed 77 --generations 30 --quiet" + again).status, 0);
    for (const char* base : {"g", "s", "p", "i"}) {
        const std::string a = std::string(base) + "1" + (base[0] == 'i' ? ".png" : "");
        const std::string b = std::string(base) + "2" + (base[0] == 'i' ? ".png" : "");
        // slurp gives an empty string for a file that cannot be opened, so without this two
        // missing files would compare as equal.
        EXPECT_FALSE(bytes(a).empty()) << a;
        EXPECT_EQ(bytes(a), bytes(b)) << a;
    }
}

TEST_F(headlesstest, ZeroGenerationsGivesTheFreshFill) {
    ASSERT_EQ(run("--seed 1234 --generations 0 --quiet --grid g --screen s --palette p").status, 0);
    // The fill takes the numbers after the first smooth palette's three.
    cs::setrandomscript(nullptr);
    // The order matters: seed, drop three numbers, then fill. One draw more or less would shift
    // every number the fill takes, and the grids would no longer match.
    cs::srand(1234);
    for (int k = 0; k < 3; ++k) cs::rand();
    grid pixel;
    ASSERT_EQ(creategrid(pixel), 0);
    randomgrid(pixel);
    std::vector<unsigned char> expected(640 * 480);
    // The grid file is laid out column by column: pixel[1][0] is at byte 480, and the last cell,
    // pixel[639][479], at 639 * 480 + 479 = 307199.
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 480; ++y) expected[x * 480 + y] = pixel[x][y];
    freegrid(pixel);
    EXPECT_EQ(bytes("g"), expected);
    // With no generation run, the screen is still all zeros although the grid is already filled.
    EXPECT_EQ(bytes("s"), std::vector<unsigned char>(640 * 480, 0));
    // 256 colours of three bytes each.
    EXPECT_EQ(bytes("p").size(), 768u);
}

TEST_F(headlesstest, PngShowsThePaletteColoursOfTheScreen) {
    ASSERT_EQ(run("--seed 9 --generations 7 --quiet --screen s --palette p --png out.png").status,
              0);
    const std::vector<unsigned char> screen = bytes("s"), palette = bytes("p");
    ASSERT_EQ(screen.size(), 640u * 480u);
    ASSERT_EQ(palette.size(), 768u);
    // libpng wants the structure zeroed and its version set before the read begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "out.png").c_str()));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: 640 * 480 * 3 = 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    int nonblack = 0;
    // The same i serves both buffers because the screen file runs row by row like the PNG, unlike
    // the grid file.
    for (int i = 0; i < 640 * 480; ++i) {
        for (int k = 0; k < 3; ++k) {
            const int v6 = palette[3 * screen[i] + k];
            // Palette values run from 0 to 63 and are scaled to 0 to 255, rounded to the nearest:
            // 32 gives (8160 + 31) / 63 = 130, and 63 gives 255.
            ASSERT_EQ(rgb[3 * i + k], (v6 * 255 + 31) / 63) << "pixel " << i;
        }
        // The sum is taken before the comparison, so a pixel adds 1 when any of its channels is
        // not zero.
        nonblack += rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] != 0;
    }
    // An all-black picture would pass the comparison above as long as the palette agreed.
    EXPECT_GT(nonblack, 1000) << "the automaton shows";
}

// The ignored SIGXFSZ is inherited by the tool, so going over the limit comes back as a failed
// write and does not kill it.
TEST_F(headlesstest, FailedWriteLeavesNoFile) {
    // Files may grow to 100 KiB here: the 300 KB grid cannot be written.
    const result r = run("--seed 1 --generations 1 --quiet --grid big --palette small",
                         "trap '' XFSZ; ulimit -f 100; ");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write 'big'"), std::string::npos) << r.err;
    // Searching for "big" anywhere in the name also catches a temporary file named after the
    // output.
    for (const std::string& f : files()) EXPECT_EQ(f.find("big"), std::string::npos) << f;
}

// The shell ignores SIGHUP before starting the tool, which inherits that. The last wait passes on
// the tool's own status, which would be 129 had the signal killed it.
TEST_F(headlesstest, IgnoredHangupStaysIgnored) {
    const std::string cmd = "cd '" + dir.string() + "' && { trap '' HUP; '" + tool() +
                            "' --seed 1 --generations 40 --quiet --grid g 2>/dev/null & pid=$!; "
                            "sleep 0.3; kill -HUP $pid; wait $pid; }";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(bytes("g").size(), 640u * 480u);
}

// Where an output goes: the kinds of file a name can lead to, each compared
// with the same run written to a plain file.
TEST_F(headlesstest, OutputsGoWhereTheNameLeads) {
    const std::string run1 = "--seed 21 --generations 2 --quiet ";
    ASSERT_EQ(run(run1 + "--grid plain").status, 0);
    const std::vector<unsigned char> plain = bytes("plain");
    ASSERT_EQ(plain.size(), 640u * 480u);
    // 255 bytes is the usual limit for one name, so a temporary name made by adding to it would be
    // too long.
    const std::string longname(255, 'n');
    struct row {
        const char* what;
        std::string setup; // shell commands in the folder
        std::string args;
        std::string out;   // standard output
        std::string read;  // the file that must hold the grid
        std::string check; // a shell test that must hold afterwards
    };
    const row rows[] = {
        {"standard output", "", "--grid -", "stdout.bin", "stdout.bin", ""},
        {"symlink", "printf old >target; ln -s target link", "--grid link", "/dev/null", "target",
         "test -L link"},
        {"symlink into a folder", "mkdir d; printf old >d/new; ln -s d/new dl", "--grid dl",
         "/dev/null", "d/new", "test -L dl"},
        {"255-byte name", "", "--grid " + longname, "/dev/null", longname, ""},
        {"FIFO", "mkfifo ff; { cat ff > fromfifo & }", "--grid ff", "/dev/null", "fromfifo",
         "test -p ff"},
        {"character device", "mknod cdev c 1 3 2>/dev/null || exit 0", "--grid cdev", "/dev/null",
         "", "test ! -e cdev || test -c cdev"},
    };
    for (const row& r : rows) {
        // The braces run in the same shell, so the "exit 0" after a refused mknod ends the whole
        // command with status 0 before the tool starts; that row's check then accepts a missing
        // cdev.
        const std::string prefix = r.setup.empty() ? "" : "{ " + r.setup + "; } && ";
        // The shell enters the folder before it opens the redirection, so the relative
        // "stdout.bin" lands there.
        const result got = run(run1 + r.args, prefix, r.out);
        EXPECT_EQ(got.status, 0) << r.what << ": " << got.err;
        std::system(("cd '" + dir.string() + "' && wait").c_str());
        // Waits at most 50 times 20 ms, about a second, and stops as soon as the full size is
        // there.
        if (!r.read.empty()) {
            // the FIFO's reader may still be finishing
            for (int i = 0; i < 50 && bytes(r.read).size() < plain.size(); ++i) usleep(20000);
            EXPECT_EQ(bytes(r.read), plain) << r.what;
        }
        // The checks show that the name is still the link, FIFO or device it was, and was not
        // replaced by a plain file.
        if (!r.check.empty()) {
            EXPECT_EQ(std::system(("cd '" + dir.string() + "' && " + r.check).c_str()), 0)
                << r.what;
        }
        for (const std::string& f : files())
            EXPECT_EQ(f.rfind(".chromasweep-", 0), std::string::npos) << r.what << ": left " << f;
    }
}

// On /dev/full every write fails for lack of space, so even --help and --version must report it
// and end with 1.
TEST_F(headlesstest, WriteErrorsOnStandardOutput) {
    const struct {
        const char* args;
        int status;
    } rows[] = {{"--help", 1}, {"--version", 1}, {"--seed 1 --generations 0 --grid -", 1}};
    for (const auto& r : rows) {
        const result got = run(r.args, "", "/dev/full");
        EXPECT_EQ(got.status, r.status) << r.args;
        EXPECT_NE(got.err.find("No space left on device"), std::string::npos) << got.err;
    }
    // A reader that goes away: a write error, not death by SIGPIPE.
    const std::string cmd = "cd '" + dir.string() + "' && { '" + tool() +
                            "' --seed 1 --generations 0 --grid - 2>/dev/null; echo $? >status; } "
                            "| head -c 1 >/dev/null";
    // The pipeline's status is that of head, so the tool's own goes through the file "status". The
    // grid's 307200 bytes are more than a pipe holds by default, so the tool is still writing when
    // head leaves.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Death by SIGPIPE would have put 141 here.
    EXPECT_EQ(slurp(dir / "status"), "1\n");
}

} // namespace
