// The explore mode's S, at the driver's level: the picture saved at a
// generation is the file the headless tool's --png writes for that seed and
// generation (pixels and text chunks), named by its run, never over a file
// that is there, and in the pictures folder where the current folder cannot
// be written.
#include "headless.h"

#include "display/memdisplay.h"
#include "explore.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "record/savepicture.h"

#include <unistd.h>

#include <cstdlib>

namespace {

long saveat = 0; // the generation at which S comes, then Q
std::string saved, why;

void pauseandsave(const run& r, const explorestate&) {
    if (r.generation != saveat) return;
    pushkey(' ');
    pushkey('s');
    pushkey('s'); // again: a second file, the first kept
    pushkey('q');
}
void dosave(const run& r, explorestate&, int action) {
    if (action != ACTSAVE) return;
    std::vector<std::uint8_t> screen(GRIDWIDTH * GRIDHEIGHT), palette(PALETTEBYTES);
    copyscreen(screen.data());
    copypalette(palette.data());
    saved = savepicture(r.seed, r.generation, screen.data(), palette.data(), why);
}

struct savetest : headlesstest {
    std::string before;
    void SetUp() override {
        headlesstest::SetUp();
        selectdisplay(&memorydisplay);
        clearkeys();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        before = here;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(before.c_str()), 0);
        headlesstest::TearDown();
    }
    void explore(unsigned seed, long at) {
        saveat = at;
        saved.clear();
        ASSERT_EQ(exploreprogram(seed, {}, {nullptr, pauseandsave, dosave}), 0);
    }
};

TEST_F(savetest, TheSavedPictureIsTheHeadlessToolsFile) {
    const struct {
        unsigned seed;
        long generation;
    } rows[] = {{5, 0}, {9, 6}, {65535, 13}}; // the start, a random palette's, beyond
    for (const auto& r : rows) {
        const std::string s = std::to_string(r.seed), g = std::to_string(r.generation);
        explore(r.seed, r.generation);
        const std::string name = "chromasweep-" + s + "-" + g;
        EXPECT_EQ(saved, (dir / (name + "-2.png")).string()) << why;
        ASSERT_EQ(run("--seed " + s + " --generations " + g + " --quiet --png want.png").status, 0);
        const std::string want = slurp(dir / "want.png");
        EXPECT_FALSE(want.empty());
        EXPECT_TRUE(slurp(dir / (name + ".png")) == want) << name << " is not the tool's file";
        EXPECT_TRUE(slurp(dir / (name + "-2.png")) == want) << name << "-2 is not the tool's file";
    }
}

TEST_F(savetest, WhereTheFolderCannotBeWrittenThePicturesFolder) {
    // The current folder gone (as a removed folder is), the user's pictures
    // folder as user-dirs.dirs names it.
    const fs::path home = dir / "home", gone = dir / "gone";
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Bilder");
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    fs::create_directory(gone);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    fs::remove(gone);
    const char* oldhome = std::getenv("HOME");
    const std::string kept = oldhome ? oldhome : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    explore(5, 2);
    if (oldhome) setenv("HOME", kept.c_str(), 1);
    EXPECT_EQ(saved, (home / "Bilder" / "chromasweep-5-2-2.png").string()) << why;
    EXPECT_TRUE(fs::exists(home / "Bilder" / "chromasweep-5-2.png"));
}

TEST(picturesfolder, ReadsUserDirsAsXdgUserDirDoes) {
    const struct {
        const char* text;
        const char* want;
    } rows[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {"  XDG_PICTURES_DIR=\"/data/pics\"", "/data/pics"},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/u/B"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", ""},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEX/pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"$XDG_DATA/pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", ""},
        {"# XDG_PICTURES_DIR=\"/commented\"\n", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(picturesfolder(r.text, "/home/u"), r.want) << r.text;
    EXPECT_EQ(picturesfolder("XDG_PICTURES_DIR=\"$HOME/P\"", ""), "") << "no home";
}

} // namespace
