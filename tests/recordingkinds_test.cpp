// The recording interface: every kind in the one table begins on its output
// (a file, or a folder), takes frames, and ends with what it writes whole,
// or is abandoned and leaves nothing of its own (a folder kind: the folder
// it made, when no frame is in it yet). (The video kind needs its module
// beside the tool: where a test cannot load it, its check says so and it is
// skipped.)
#include "record/output.h"
#include "record/record.h"
#include "record/recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(recordingkinds, EachBeginsTakesFramesEndsOrIsAbandoned) {
    char folder[] = "/tmp/recordingkinds-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::vector<unsigned char> screen(640 * 480), palette(768), png;
    int tried = 0;
    for (std::size_t k = 0; k < recordingkindcount; ++k) {
        const recordingkind& kind = *recordingkinds[k];
        for (const bool finish : {true, false}) {
            const std::string name = std::string(folder) + "/out-" + kind.option +
                                     (finish ? "-whole" : "-abandoned") +
                                     (kind.planfolder ? "" : ".mkv");
            outfile out;
            std::string why;
            if (kind.planfolder != nullptr) {
                ASSERT_EQ(kind.planfolder(name, 3, 1, {}, why), 0) << why;
            } else {
                ASSERT_EQ(planoutput(out, kind.option, name, why), 0) << why;
                if (!kind.check(out).empty()) {
                    releaseoutput(out);
                    continue; // (no video module here)
                }
                ASSERT_TRUE(openoutput(out)) << kind.option;
            }
            ++tried;
            const int scale = kind.defaultscale ? kind.defaultscale(out) : 0;
            ASSERT_TRUE(kind.begin(out, 10, scale, origin{7, 30, 10}, why))
                << kind.option << ": " << why;
            // (a folder kind is abandoned before its first frame)
            const int frames = finish || kind.planfolder == nullptr ? 3 : 0;
            for (int n = 1; n <= frames; ++n) {
                for (std::size_t i = 0; i < screen.size(); ++i)
                    screen[i] = static_cast<unsigned char>(i * n);
                for (std::size_t i = 0; i < palette.size(); ++i)
                    palette[i] = static_cast<unsigned char>((i + n) % 64);
                if (kind.pngs) {
                    ASSERT_TRUE(encodepng(png, screen.data(), palette.data()));
                }
                ASSERT_TRUE(kind.frame(n, screen.data(), palette.data(), png, why)) << why;
            }
            if (finish) {
                EXPECT_TRUE(kind.end(why)) << kind.option << ": " << why;
                if (kind.planfolder == nullptr) {
                    kind.abandon(); // (frees what it held)
                    ASSERT_TRUE(finishoutput(out, true));
                    std::vector<outfile*> outs = {&out};
                    EXPECT_EQ(commitoutputs(outs, why), 0) << why;
                    EXPECT_GT(fs::file_size(name), 0u) << kind.option;
                } else {
                    EXPECT_TRUE(fs::exists(fs::path(name) / "frame-00003.png")) << kind.option;
                }
            } else {
                kind.abandon();
                if (kind.planfolder == nullptr) {
                    finishoutput(out, false);
                    abandonoutputs();
                }
                EXPECT_FALSE(fs::exists(name)) << kind.option << ": left after abandoning";
            }
            releaseoutput(out);
        }
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename());
    fs::remove_all(folder);
    EXPECT_GE(tried, 4) << "the frames and the GIF at least, whole and abandoned";
    for (const std::string& f : left)
        EXPECT_NE(f.find("-whole"), std::string::npos) << "left: " << f;
}

} // namespace
