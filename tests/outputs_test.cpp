// Where the tool's outputs go when the environment is hostile: closed
// standard descriptors, descriptors handed over mid-file, stalled readers,
// read-only files, other users' folders, links, failures halfway through.
#include "record/output.h"

#include "headless.h"
#include "shellwords.h"

#include <gif_lib.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string RUN = "--seed 21 --generations 2 --quiet ";
const std::string LONGRUN = "--seed 1 --generations 100000 --quiet ";

// Runs as another user where that can be arranged (as root: nobody), so
// that permissions are checked; "" when the tests run unprivileged.
bool root() {
    return geteuid() == 0;
}
const std::string OTHER = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

TEST(quoting, NamesInMessagesAreOneLineAndReadBackByAShell) {
    const struct {
        std::string name, shown;
    } rows[] = {
        {"plain.png", "'plain.png'"},
        {"", "''"},
        {"a\nb", "'a'$'\\n''b'"},
        {"\x1b[2J", "$'\\033''[2J'"},
        {"it's", "'it'\\''s'"},
        // quotes next to escapes, both ways
        {"'\n'", R"(''\'''$'\n\'')"},
        {"a'\x01", R"('a'\'''$'\001')"},
        {"tab\t\r", "'tab'$'\\t\\r'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"}, // UTF-8 text stays
        // bidirectional controls would reorder the line around them
        {"a\xe2\x80\xae"
         "b",
         "'a'$'\\342\\200\\256''b'"},
        {"\xe2\x81\xa6x", "$'\\342\\201\\246''x'"},
        {"\xc2\x9b"
         "1m",
         "$'\\302\\233''1m'"}, // C1 control (CSI)
        {"bad\xff", "'bad'$'\\377'"},
        // not UTF-8: overlong, a surrogate, above U+10FFFF, cut short
        {"\xe0\x80\xae", "$'\\340\\200\\256'"},
        {"\xc0\xaf", "$'\\300\\257'"},
        {"\xed\xa0\x80", "$'\\355\\240\\200'"},
        {"\xf4\x90\x80\x80", "$'\\364\\220\\200\\200'"},
        {"\xf0\x80\x80\xaf", "$'\\360\\200\\200\\257'"},
        {"a\xe2\x82", "'a'$'\\342\\202'"},
        // the highest of each form is text
        {"\xf4\x8f\xbf\xbf\xed\x9f\xbf", "'\xf4\x8f\xbf\xbf\xed\x9f\xbf'"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(quoted(r.name), r.shown) << r.name;
        // A shell reads the quoted form back as the name itself.
        char script[] = "/tmp/quoting-XXXXXX";
        const int fd = mkstemp(script);
        ASSERT_GE(fd, 0);
        const std::string line = "printf %s " + quoted(r.name);
        ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        close(fd);
        std::FILE* p = popen(("bash " + std::string(script)).c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string back;
        for (int c; (c = std::fgetc(p)) != EOF;) back += static_cast<char>(c);
        pclose(p);
        unlink(script);
        EXPECT_EQ(back, r.name) << r.shown;
        // The fuzz target's reader reads it as bash does.
        std::string mine;
        EXPECT_TRUE(unquoted(r.shown, mine)) << r.shown;
        EXPECT_EQ(mine, back) << r.shown;
    }
}

// No descriptor the tool opens may take the number of a closed standard one:
// '-' then names a closed output (a usage error, nothing changed), and the
// other outputs are written as usual.
TEST_F(headlesstest, ClosedStandardDescriptors) {
    ASSERT_EQ(run(RUN + "--grid plain").status, 0);
    const std::vector<unsigned char> plain = bytes("plain");
    const struct {
        std::string args;
        const char* closed;
        int status;
    } rows[] = {
        {"--gif - --grid g", ">&-", 2},
        {"--gif x.gif --grid -", ">&-", 2},
        {"--grid /dev/stdout --gif x.gif", ">&-", 2},
        {"--grid /proc/self/fd/1", ">&-", 2},
        {"--grid /dev//stdout", ">&-", 2},
        {"--grid /proc/thread-self/fd/1", ">&-", 2},
        {"--grid g --gif x.gif --palette /dev/null", ">&-", 0}, // the filler is not stdout
#ifdef CHROMASWEEP_VIDEO
        {"--gif - --video v.mkv", ">&-", 2},
        {"--gif x.gif --video -", ">&-", 2},
#endif
        {"--grid g --gif x.gif", ">&-", 0},
        {"--grid g --gif x.gif", "2>&-", 0},
        {"--grid g --gif x.gif", "<&-", 0},
        {"--grid g --gif x.gif", "<&- >&- 2>&-", 0},
        {"--help", ">&-", 1}, // help that cannot be written is a write error
    };
    for (const auto& r : rows) {
        for (const char* f : {"g", "x.gif", "v.mkv"}) std::ofstream(dir / f) << "old";
        const int status = shell("\"$T\" " + RUN + r.args + " 2>>err " + r.closed);
        EXPECT_EQ(status, r.status) << r.args << " " << r.closed << ": " << slurp(dir / "err");
        if (r.status == 0) {
            EXPECT_EQ(bytes("g"), plain) << r.args << " " << r.closed;
            EXPECT_GT(bytes("x.gif").size(), 1000u) << r.args << " " << r.closed;
        } else {
            for (const char* f : {"g", "x.gif", "v.mkv"})
                EXPECT_EQ(slurp(dir / f), "old") << r.args << " " << r.closed << ": " << f;
        }
        fs::remove(dir / "err");
    }
}

// A descriptor is written from where it stands, into whatever it is, and a
// regular file behind it stays the same file (it is not replaced).
TEST_F(headlesstest, DescriptorsAreWrittenFromTheirPosition) {
    ASSERT_EQ(run(RUN + "--grid plain").status, 0);
    const std::string plain = slurp(dir / "plain");
    const struct {
        const char* what;
        std::string cmd;
        std::string before; // what the file held before the grid
    } rows[] = {
        {"- into a pipe", "\"$T\" " + RUN + "--grid - | cat >got", ""},
        {"/dev/stdout into a pipe", "\"$T\" " + RUN + "--grid /dev/stdout | cat >got", ""},
        {"/proc/self/fd/1 into a pipe", "\"$T\" " + RUN + "--grid /proc/self/fd/1 | cat >got", ""},
        {"/dev/fd/3", "\"$T\" " + RUN + "--grid /dev/fd/3 3>got", ""},
        {"/dev/stdout after a prefix", "{ printf AB; \"$T\" " + RUN + "--grid /dev/stdout; } >got",
         "AB"},
        {"- appended", "printf CD >got && \"$T\" " + RUN + "--grid - >>got", "CD"},
        // other spellings, and other names of the file standard output holds
        {"/dev//stdout after a prefix",
         "{ printf AB; \"$T\" " + RUN + "--grid /dev//stdout; } >got", "AB"},
        {"/proc/thread-self/fd/1 appended",
         "printf CD >got && \"$T\" " + RUN + "--grid /proc/thread-self/fd/1 >>got", "CD"},
        {"the shell's /proc/PID/fd/1",
         "{ printf AB; \"$T\" " + RUN + "--grid /proc/$$/fd/1; } >got", "AB"},
        {"the file's own name appended", "printf CD >got && \"$T\" " + RUN + "--grid got >>got",
         "CD"},
    };
    for (const auto& r : rows) {
        std::ofstream(dir / "got") << "x";
        struct stat st0;
        ASSERT_EQ(stat((dir / "got").c_str(), &st0), 0);
        EXPECT_EQ(shell(r.cmd + " 2>err"), 0) << r.what << ": " << slurp(dir / "err");
        EXPECT_TRUE(slurp(dir / "got") == r.before + plain) << r.what;
        struct stat st;
        ASSERT_EQ(stat((dir / "got").c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, st0.st_ino) << r.what << ": the same file, not replaced";
    }
    for (const std::string& f : files())
        EXPECT_EQ(f.rfind(".chromasweep-", 0), std::string::npos) << "left " << f;
}

// A reader that goes away is said as what it is, for every kind of stream.
TEST_F(headlesstest, BrokenPipeIsSaidAsSuch) {
    for (const char* output : {
             "--gif -",
             "--grid -",
#ifdef CHROMASWEEP_VIDEO
             "--video -",
#endif
         }) {
        EXPECT_EQ(shell("{ \"$T\" --seed 1 --generations 40 --quiet " + std::string(output) +
                        " 2>err; echo $? >status; } | head -c 10 >/dev/null"),
                  0);
        EXPECT_EQ(slurp(dir / "status"), "1\n") << output;
        const std::string err = slurp(dir / "err");
        EXPECT_TRUE(err.find("cannot write '-': ") != std::string::npos &&
                    err.find("Broken pipe") != std::string::npos)
            << output << ": " << err;
    }
}

// What can be known before the first generation is told before it: the run
// of 100000 generations never starts.
TEST_F(headlesstest, EarlyChecksComeBeforeAnyWork) {
    struct row {
        const char* what;
        std::string setup; // shell commands in the folder, as the test's user
        std::string args;
        bool other; // run as another user
        int status;
        std::string err;
        std::string kept;     // a file that must still hold "old"
        std::string absent{}; // a name that must not be there afterwards
    };
    const row rows[] = {
        {"256-byte name", "", "--gif " + std::string(256, 'n'), false, 2, "File name too long", ""},
        {"256-byte frames folder", "", "--frames " + std::string(256, 'n'), false, 2,
         "in folder '.': File name too long", ""},
        {"missing folder", "", "--grid none/g", false, 2,
         "--grid: cannot write in folder 'none': No such file or directory", ""},
        {"frames in a missing folder", "", "--frames none/fr", false, 2,
         "--frames: cannot create 'none/fr' in folder 'none': No such file or directory", ""},
        {"frames onto a dangling link", "ln -s nothing dl", "--frames dl", false, 2,
         "--frames: not writing through dangling symlink 'dl'", "", "nothing"},
        {"a frame linked to another output",
         "mkdir col && ln -s ../out.gif col/frame-00002.png && printf old >out.gif",
         "--frames col --gif out.gif", false, 2,
         "'col/frame-00002.png' and 'out.gif' are the same file", "out.gif"},
        {"a frame linked to standard output", "mkdir col && ln -s /dev/stdout col/frame-00002.png",
         "--frames col >out", false, 2,
         "--frames: 'col/frame-00002.png' is a descriptor: a frame is a file of its folder", ""},
        {"a frame linked to a device", "mkdir col && ln -s /dev/null col/frame-00002.png",
         "--frames col", false, 2, ": a frame is a file of its folder", ""},
        {"frames onto a file", "printf old >f", "--frames f", false, 2, "'f' is not a folder", "f"},
        {"another output named as the frames folder to be made", "", "--frames out --png out",
         false, 2, "--frames and --png: 'out' is the frames folder", "", "out"},
        {"a link to a file whose real path is longer than PATH_MAX",
         "d=$(printf '%0200d' 0); r12=$(printf \"$d/%.0s\" $(seq 12)); "
         "r13=$(printf \"$d/%.0s\" $(seq 13)); bash -c \"mkdir -p $r12 && cd $r12 && "
         "mkdir -p $r13 && printf old >${r13}f && ln -s ${r13}f M\" && ln -s ${r12}M LINK",
         "--png LINK", false, 1,
         "--png: cannot replace 'LINK': its real path is longer than the system's limit of 4096 "
         "bytes",
         "LINK"},
        {"another output as a frame", "mkdir col && printf old >col/frame-00002.png",
         "--frames col --gif col/frame-00002.png", false, 2, "is one of the frames",
         "col/frame-00002.png"},
        {"a descriptor not open", "", "--png a.png --grid /dev/fd/7", false, 2,
         "--grid: '/dev/fd/7': no descriptor 7 is open", ""},
        {"a descriptor open for reading", "printf old >in", "--grid /dev/fd/0 <in", false, 2,
         "'/dev/fd/0': standard input is not open for writing", "in"},
        {"a dangling link, as cp refuses it", "ln -s new.png l", "--png new.png --grid l", false, 2,
         "--grid: not writing through dangling symlink 'l'", "", "new.png"},
        {"a dangling link from another folder", "mkdir sub && ln -s ../new.png sub/l",
         "--grid sub/l", false, 2, "not writing through dangling symlink 'sub/l'", "", "new.png"},
        {"a dangling link, then --help", "ln -s new.png l", "--grid l --help", false, 0,
         "Usage:", "", "new.png"},
        {"frames of another run", "mkdir fr && printf old >fr/frame-00005.png",
         "--generations 4 --frames fr", false, 2, "'fr' holds 'frame-00005.png'",
         "fr/frame-00005.png"},
        {"frames of another run, every 2nd", "mkdir fr && printf old >fr/frame-00003.png",
         "--every 2 --frames fr", false, 2, "'fr' holds 'frame-00003.png'", "fr/frame-00003.png"},
        {"read-only file", "printf old >ro && chmod 0444 ro", "--grid ro", true, 1,
         "cannot write 'ro': Permission denied", "ro"},
        {"read-only folder", "mkdir rd && chmod 0555 rd", "--grid rd/g", true, 1,
         "cannot write in folder 'rd': Permission denied", ""},
        {"a folder that may not be entered", "mkdir rd && chmod 0600 rd", "--grid rd/g", true, 1,
         "--grid: cannot write 'rd/g': Permission denied", ""},
        {"frames in a folder that may not be entered", "mkdir rd && chmod 0600 rd",
         "--frames rd/fr", true, 1,
         "--frames: cannot create 'rd/fr' in folder 'rd': Permission denied", ""},
        {"another user's file in a sticky folder",
         "mkdir st && chmod 1777 st && printf old >st/f && chmod 0666 st/f", "--grid st/f", true, 1,
         "cannot replace 'st/f': Operation not permitted", "st/f"},
    };
    if (root()) fs::permissions(dir, fs::perms::all); // the other user works in it
    for (const row& r : rows) {
        if (r.other && !root()) continue; // needs a second user: only as root
        // The other user owns what the test made, but for the sticky folder's file.
        const std::string own =
            r.other ? " && chown -R 65534:65534 . && { test ! -e st || chown 0:0 st st/f; }" : "";
        if (!r.setup.empty()) {
            ASSERT_EQ(shell(r.setup + own), 0) << r.what;
        }
        std::string cmd = "timeout 60 " + std::string(r.other ? OTHER : "") + "\"$T\" " + LONGRUN +
                          r.args + " 2>err";
        if (r.status == 0) cmd += " >err";
        const int status = shell(cmd);
        const std::string err = slurp(dir / "err");
        EXPECT_EQ(status, r.status) << r.what << ": " << err;
        EXPECT_NE(err.find(r.err), std::string::npos) << r.what << ": " << err;
        if (r.status != 0) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << r.what << ": one line";
        }
        if (!r.kept.empty()) {
            EXPECT_EQ(slurp(dir / r.kept), "old") << r.what;
        }
        if (!r.absent.empty()) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / r.absent)))
                << r.what << ": made " << r.absent;
        }
        shell("chmod -R u+w . 2>/dev/null; rm -rf ./* 2>/dev/null");
    }
}

// No binary output goes to a terminal (/dev/tty, which script gives the
// tool): a usage error before any work. Skipped where no pseudo-terminal
// can be had (a chroot without /dev/pts).
TEST_F(headlesstest, NoBinaryToATerminal) {
    if (shell("script -qec true /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no pseudo-terminal can be had here (script cannot make one)";
    const int status = shell("script -qec 'timeout 60 \"$T\" " + LONGRUN +
                             "--png /dev/tty 2>err; echo $? >status' /dev/null >/dev/null; "
                             "exit $(cat status)");
    const std::string err = slurp(dir / "err");
    EXPECT_EQ(status, 2) << err;
    EXPECT_NE(err.find("--png: '/dev/tty': will not write binary data to a terminal"),
              std::string::npos)
        << err;
}

// Replacing a file keeps what the file was: its mode, and its owner where
// the tool may give it.
TEST_F(headlesstest, ReplacedFilesKeepTheirModeAndOwner) {
    const struct {
        unsigned mode;
        bool chown; // owned by another user beforehand (only as root)
    } rows[] = {{0600, false}, {0640, false}, {0664, false}, {0600, true}};
    for (const auto& r : rows) {
        if (r.chown && !root()) continue;
        std::ofstream(dir / "g") << "old";
        fs::permissions(dir / "g", static_cast<fs::perms>(r.mode));
        if (r.chown) {
            ASSERT_EQ(chown((dir / "g").c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(run(RUN + "--grid g").status, 0) << std::oct << r.mode;
        struct stat st;
        ASSERT_EQ(stat((dir / "g").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, r.mode) << std::oct << r.mode;
        EXPECT_EQ(st.st_size, 640 * 480) << std::oct << r.mode;
        if (r.chown) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
}

// Replacing a file keeps its ACL and its extended attributes, and the
// group's permission with them (in a folder on the checkout's file system:
// a tmpfs may have neither).
TEST_F(headlesstest, ReplacedFilesKeepTheirAclAndAttributes) {
    char name[] = CHECKOUTDIR "/acl-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path here = name;
    const std::string cd = "cd '" + here.string() + "' && ";
    const bool acl =
        std::system((cd + "printf old >f && chmod 0640 f && setfacl -m u:65534:rw f "
                          "2>/dev/null && setfattr -n user.colour -v blue f 2>/dev/null")
                        .c_str()) == 0;
    if (!acl) {
        fs::remove_all(here);
        GTEST_SKIP() << "this file system takes no ACL or user attribute";
    }
    ASSERT_EQ(std::system((cd + "getfacl -c f >before 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((cd + "'" + tool() + "' " + RUN + "--grid f").c_str()), 0);
    EXPECT_EQ(slurp(here / "f").size(), 640u * 480u);
    ASSERT_EQ(std::system((cd + "getfacl -c f >after 2>/dev/null").c_str()), 0);
    EXPECT_EQ(slurp(here / "after"), slurp(here / "before")) << "the ACL, group bits included";
    EXPECT_EQ(
        std::system((cd + "test \"$(getfattr --only-values -n user.colour f)\" = blue").c_str()), 0)
        << "the user attribute";
    fs::remove_all(here);
}

// No path is rebuilt in full: in a folder deeper than PATH_MAX a file is
// made and then replaced, and so are frames.
TEST_F(headlesstest, FilesDeeperThanPathMax) {
    // 24 folders of 200 letters: 4,824 bytes below the test's folder (bash:
    // its cd goes there step by step, where dash's stops at PATH_MAX).
    const std::string d(200, 'd');
    const std::string in =
        "for i in $(seq 24); do mkdir -p " + d + " && cd " + d + " || exit 9; done && ";
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(
            shell("bash -c '" + in + "\"$T\" " + RUN +
                  "--generations 2 --png x.png --frames fr 2>err || { cat err >&2; exit 1; }'"),
            0)
            << "round " << round;
    }
    EXPECT_EQ(shell("bash -c '" + in +
                    "[ $(pwd | wc -c) -gt 4096 ] && test -s x.png && "
                    "test -s fr/frame-00002.png && test $(ls -A | wc -l) = 3'"),
              0)
        << "x.png, fr and err, nothing else";
}

// Links are opened by the kernel, never read by hand: no readlink of any
// name given (the kernel's own link protections then hold).
TEST_F(headlesstest, LinksAreLeftToTheKernel) {
    ASSERT_EQ(shell("ln -s target link && ln -s link2 chain && ln -s target2 link2 && mkdir d && "
                    "ln -s d/new dl && touch target target2 d/new"),
              0);
    // (LeakSanitizer cannot work under ptrace: it is off for this run.)
    ASSERT_EQ(shell("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=readlink,readlinkat -o "
                    "trace \"$T\" " +
                    RUN + "--grid link --palette chain --screen dl --frames fr 2>err"),
              0)
        << slurp(dir / "err");
    // The only links read are the kernel's names of open files (and of the
    // tool itself, to find its video module).
    std::istringstream trace(slurp(dir / "trace"));
    int calls = 0;
    for (std::string line; std::getline(trace, line);) {
        const std::size_t open = line.find("readlink");
        if (open == std::string::npos) continue;
        ++calls;
        const std::size_t arg = line.find('"', open);
        EXPECT_EQ(line.compare(arg, 12, "\"/proc/self/"), 0) << "read by hand: " << line;
    }
    EXPECT_GE(calls, 3) << "the open outputs' real names are asked of the kernel";
    EXPECT_EQ(bytes("target").size(), 640u * 480u);
    EXPECT_EQ(bytes("target2").size(), 768u);
    EXPECT_EQ(bytes("d/new").size(), 640u * 480u);
    EXPECT_TRUE(fs::is_symlink(dir / "link") && fs::is_symlink(dir / "chain") &&
                fs::is_symlink(dir / "dl"));
}

// One output failing leaves every other old file as it was.
TEST_F(headlesstest, AllOutputsOrNone) {
    const struct {
        const char* what;
        std::string prefix; // shell set-up before the tool
        std::string args;
    } rows[] = {
        {"a device that is full", "", "--gif a.gif --png p.png --grid /dev/full"},
        {"a file that cannot grow", "trap '' XFSZ; ulimit -f 100; ",
         "--gif a.gif --png p.png --palette pal --grid g"},
        {"the last of several files", "trap '' XFSZ; ulimit -f 100; ",
         "--png p.png --palette pal --gif a.gif --grid g"},
        {"a file too large, the signal at its default", "trap - XFSZ; ulimit -f 100; ",
         "--png p.png --palette pal --gif a.gif --grid g"},
    };
    for (const auto& r : rows) {
        shell("rm -rf ./*");
        for (const char* f : {"a.gif", "p.png", "pal", "g"}) std::ofstream(dir / f) << "old";
        const result got = run(RUN + r.args, r.prefix);
        EXPECT_EQ(got.status, 1) << r.what << ": " << got.err;
        EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << r.what << ": " << got.err;
        for (const char* f : {"a.gif", "p.png", "pal", "g"})
            EXPECT_EQ(slurp(dir / f), "old") << r.what << ": " << f;
        for (const std::string& f : files())
            EXPECT_EQ(f.rfind(".chromasweep-", 0), std::string::npos) << r.what << ": left " << f;
    }
}

} // namespace

// Stops from outside and the system's limits, from the first moment of a
// run: the status tells which, and the run leaves nothing of its own (no
// output, no temporary file, no --frames folder it made), the old files as
// they were.
TEST_F(headlesstest, StopsAndLimitsLeaveNothingBehind) {
    const std::string outs = "--frames nf --gif a.gif --grid g";
    // A stop d seconds after start, by sig (a job started with & has SIGINT
    // and SIGQUIT ignored: the tool gets them at their defaults).
    auto stop = [&](const char* sig, const char* d) {
        return "env --default-signal \"$T\" " + LONGRUN + outs + " 2>err & p=$!; sleep " + d +
               "; kill -" + sig + " $p; wait $p";
    };
    struct row {
        const char* what;
        std::string cmd;
        int status;
        std::string err; // a part of the one line said ("": none)
        bool other;      // as another user (only as root)
    };
    const row rows[] = {
        {"a file too large, SIGXFSZ at its default",
         "ulimit -f 100; trap - XFSZ; \"$T\" " + RUN + outs + " 2>err", 1,
         "cannot write 'g': File too large", false},
        // (every descriptor the test holds closed first; in bash, as dash
        // cannot redirect under so low a limit)
        {"out of descriptors",
         "bash -c 'exec 2>err; for fd in $(ls /proc/$$/fd); do [ $fd -gt 2 ] && "
         "eval \"exec $fd>&-\"; done; ulimit -n 5; exec \"$T\" " +
             RUN + outs + "'",
         1, "Too many open files", false},
        {"SIGTERM at once", stop("TERM", "0"), 143, "", false},
        {"SIGTERM while starting", stop("TERM", "0.02"), 143, "", false},
        {"SIGUSR1 while starting", stop("USR1", "0.04"), 138, "", false},
        {"SIGALRM while running", stop("ALRM", "0.3"), 142, "", false},
        {"a real-time signal while running", stop("s RTMIN+1", "0.3"), 128 + SIGRTMIN + 1, "",
         false},
        {"SIGQUIT while running", stop("QUIT", "0.3"), 131, "", false},
        // (RLIMIT_NPROC binds no root; leak checking, which needs a thread
        // of its own, is off)
        {"no thread for the recorder",
         "ASAN_OPTIONS=detect_leaks=0 " + OTHER + "prlimit --nproc=1 bin/chromasweep-headless " +
             RUN + outs + " 2>err",
         1, "cannot start the recorder's threads: Resource temporarily unavailable", true},
    };
    for (const row& r : rows) {
        if (r.other && !root()) {
            std::printf("skipped \"%s\": needs a second user (root)\n", r.what);
            continue;
        }
        shell("rm -rf ./* && printf old >a.gif && printf old >g");
        if (r.other) {
            // The tool copied where anyone may run it, the folder and old
            // files writable by the other user.
            ASSERT_EQ(shell("mkdir bin && cp \"$T\" bin/ && chmod -R a+rwx bin && chmod 0666 a.gif "
                            "g && chmod 0777 ."),
                      0);
        }
        const int status = shell(r.cmd);
        const std::string err = slurp(dir / "err");
        EXPECT_EQ(status, r.status) << r.what << ": " << err;
        if (r.err.empty()) {
            EXPECT_EQ(err, "") << r.what;
        } else {
            EXPECT_NE(err.find(r.err), std::string::npos) << r.what << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << r.what << ": " << err;
        }
        EXPECT_EQ(slurp(dir / "a.gif"), "old") << r.what;
        EXPECT_EQ(slurp(dir / "g"), "old") << r.what;
        for (const std::string& f : files())
            EXPECT_TRUE(f == "a.gif" || f == "g" || f == "err" || f == "bin" || f == "nf")
                << r.what << ": left " << f;
        // The frames folder stays only when it holds frames of the run.
        if (fs::exists(dir / "nf")) {
            EXPECT_FALSE(fs::is_empty(dir / "nf")) << r.what << ": the empty frames folder left";
            for (auto& e : fs::directory_iterator(dir / "nf"))
                EXPECT_EQ(e.path().filename().string().rfind("frame-", 0), 0u)
                    << r.what << ": left " << e.path();
        }
    }
}

// A folder that only grows (chattr +a): a new file is linked straight in; a
// replacement is refused before any work, and nothing is left there.
TEST_F(headlesstest, AppendOnlyFolder) {
    const fs::path ao = fs::path(CHECKOUTDIR) / ("append-only-" + std::to_string(getpid()));
    fs::remove_all(ao);
    fs::create_directory(ao);
    std::ofstream(ao / "old.png") << "old";
    if (std::system(("chattr +a '" + ao.string() + "' 2>/dev/null").c_str()) != 0) {
        fs::remove_all(ao);
        GTEST_SKIP() << "chattr +a does not work here (needs root and a file system with flags)";
    }
    const result replaced = run(RUN + "--png '" + (ao / "old.png").string() + "'");
    const result made = run(RUN + "--png '" + (ao / "new.png").string() + "'");
    std::vector<std::string> there;
    for (auto& e : fs::directory_iterator(ao)) there.push_back(e.path().filename().string());
    std::sort(there.begin(), there.end());
    std::system(("chattr -a '" + ao.string() + "'").c_str());
    const std::string old = slurp(ao / "old.png");
    fs::remove_all(ao);
    EXPECT_EQ(replaced.status, 1) << replaced.err;
    EXPECT_NE(replaced.err.find("--png: cannot replace '" + (ao / "old.png").string() +
                                "': its folder is append-only"),
              std::string::npos)
        << replaced.err;
    EXPECT_EQ(old, "old");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(there, (std::vector<std::string>{"new.png", "old.png"}));
}

namespace {

// A folder that folds case as vfat does, through FUSE (fusefat on an image
// in the test's folder), where /dev/fuse can be had; "" elsewhere, with why.
std::string mountfat(const headlesstest& t, std::string& why) {
    if (access("/dev/fuse", R_OK | W_OK) != 0 || t.shell("command -v fusefat >/dev/null") != 0 ||
        t.shell("command -v mkfs.vfat >/dev/null") != 0) {
        why = "no FUSE here (fusefat, mkfs.vfat and a usable /dev/fuse)";
        return "";
    }
    if (t.shell("mkfs.vfat -C fat.img 32768 >/dev/null && mkdir fat && "
                "fusefat -o rw+ fat.img fat >/dev/null 2>&1") != 0) {
        why = "fusefat cannot mount an image here";
        return "";
    }
    return (t.dir / "fat").string();
}

} // namespace

// In a folder that folds case, names differing only in case are one file:
// refused before any work, whether the file is there or not; and a file that
// appears at a new output's name while the run goes on survives it (the run
// fails, leaving nothing of its own), there and in an ordinary folder.
TEST_F(headlesstest, NamesMeetAsTheirFolderComparesThem) {
    std::string why;
    const std::string fat = mountfat(*this, why);
    if (fat.empty()) GTEST_SKIP() << why;
    const struct {
        const char* what;
        std::string setup, args;
        int status;
        std::string err;
    } refused[] = {
        {"two new names", "", "--png a.png --gif A.PNG", 2,
         "--png and --gif: 'a.png' and 'A.PNG' are the same file"},
        {"a file there and its other case", "printf old >a.png", "--png a.png --grid A.PNG", 2,
         "are the same file"},
        {"one folder in two cases", "mkdir sub", "--png sub/a.png --gif SUB/A.png", 2,
         "are the same file"},
        {"a frame in the folder's other case", "mkdir fr", "--frames fr --png FR/FRAME-00001.PNG",
         2, "is one of the frames"},
        {"the frames folder to be made", "", "--frames out --png OUT", 2, "is the frames folder"},
    };
    for (const auto& r : refused) {
        shell("rm -rf fat/* fat/.[!.]*");
        if (!r.setup.empty()) {
            ASSERT_EQ(shell("cd fat && " + r.setup), 0) << r.what;
        }
        const int status = shell("cd fat && \"$T\" " + RUN + r.args + " 2>../err");
        const std::string err = slurp(dir / "err");
        EXPECT_EQ(status, r.status) << r.what << ": " << err;
        EXPECT_NE(err.find(r.err), std::string::npos) << r.what << ": " << err;
        EXPECT_EQ(shell("cd fat && test \"$(ls -A | tr '\\n' ' ')\" = \"$(ls -A | grep -v "
                        "chromasweep | tr '\\n' ' ')\""),
                  0)
            << r.what << ": a probe or temporary file left";
        if (r.setup.find("a.png") != std::string::npos) {
            EXPECT_EQ(slurp(fs::path(fat) / "a.png"), "old") << r.what;
        }
    }
    // A name taken while running: in the FUSE folder (no O_TMPFILE, no
    // hard links: a placeholder is taken) and in an ordinary one.
    for (const std::string& where : {fat, dir.string() + "/plain"}) {
        shell("rm -rf fat/* fat/.[!.]* plain && mkdir -p plain");
        // (made once the run is under way: its first frame is there)
        const int status =
            shell("cd '" + where + "' && { \"$T\" " + LONGRUN +
                  "--generations 600 --every 100 --frames fr --png new.png 2>'" + dir.string() +
                  "/err' & p=$!; until [ -e fr/frame-00100.png ]; do "
                  "sleep 0.01; done; printf mine >NEW.PNG; "
                  "[ -e new.png ] || mv NEW.PNG new.png; wait $p; }");
        const std::string err = slurp(dir / "err");
        EXPECT_EQ(status, 1) << where << ": " << err;
        EXPECT_NE(err.find("cannot write 'new.png': a file of that name appeared while the tool "
                           "was running"),
                  std::string::npos)
            << where << ": " << err;
        EXPECT_EQ(slurp(fs::path(where) / "new.png"), "mine") << where;
        EXPECT_EQ(
            shell("cd '" + where + "' && rm -r fr && test \"$(ls -A | tr A-Z a-z)\" = new.png"), 0)
            << where << ": more left than the file made meanwhile";
    }
    shell("fusermount -u fat");
}

// The frames folder is the folder first opened: moved away mid-run and a
// link put at its name, every frame still lands in it; and a folder the run
// made, moved away and replaced by another at its name, leaves the new one
// standing when the run stops.
TEST_F(headlesstest, FramesFolderIsKnownByWhatItIs) {
    ASSERT_EQ(shell("mkdir other && { \"$T\" --seed 1 --generations 300 --quiet --frames fr "
                    "2>err & p=$!; sleep 1; mv fr moved; ln -s other fr; wait $p; }"),
              0)
        << slurp(dir / "err");
    EXPECT_EQ(shell("test $(ls moved | wc -l) = 300 && test -z \"$(ls other)\""), 0)
        << "split between the folders";
    shell("rm -rf ./*");
    const int status = shell("{ env --default-signal \"$T\" " + LONGRUN +
                             "--frames fr 2>err & p=$!; while [ ! -d fr ]; do sleep 0.01; done; "
                             "mv fr moved; mkdir fr; kill -INT $p; wait $p; }");
    EXPECT_EQ(status, 130) << slurp(dir / "err");
    EXPECT_TRUE(fs::is_directory(dir / "fr")) << "the folder put in its place was removed";
}
