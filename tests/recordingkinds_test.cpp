// The recording interface: every kind in the one table begins on an output,
// takes frames, and ends with a file written whole, or is abandoned and
// leaves nothing. (The video kind needs its module beside the tool: where a
// test cannot load it, its check says so and it is skipped.)
#include "record/output.h"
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
    std::vector<unsigned char> screen(640 * 480), palette(768);
    int tried = 0;
    for (std::size_t k = 0; k < recordingkindcount; ++k) {
        const recordingkind& kind = *recordingkinds[k];
        for (const bool finish : {true, false}) {
            const std::string name = std::string(folder) + "/out-" + kind.option +
                                     (finish ? "-whole" : "-abandoned") + ".mkv";
            outfile out;
            std::string why;
            ASSERT_EQ(planoutput(out, kind.option, name, why), 0) << why;
            if (!kind.check(out).empty()) {
                releaseoutput(out);
                continue; // (no video module here)
            }
            ++tried;
            ASSERT_TRUE(openoutput(out)) << kind.option;
            const int scale = kind.defaultscale ? kind.defaultscale(out) : 0;
            ASSERT_TRUE(kind.begin(out, 10, scale, why)) << kind.option << ": " << why;
            for (int n = 0; n < 3; ++n) {
                for (std::size_t i = 0; i < screen.size(); ++i)
                    screen[i] = static_cast<unsigned char>(i * (n + 1));
                for (std::size_t i = 0; i < palette.size(); ++i)
                    palette[i] = static_cast<unsigned char>((i + n) % 64);
                ASSERT_TRUE(kind.frame(screen.data(), palette.data(), why)) << why;
            }
            if (finish) {
                EXPECT_TRUE(kind.end(why)) << kind.option << ": " << why;
                kind.abandon();
                ASSERT_TRUE(finishoutput(out, true));
                std::vector<outfile*> outs = {&out};
                EXPECT_EQ(commitoutputs(outs, why), 0) << why;
                EXPECT_GT(fs::file_size(name), 0u) << kind.option;
            } else {
                kind.abandon();
                finishoutput(out, false);
                abandonoutputs();
                EXPECT_FALSE(fs::exists(name)) << kind.option << ": left after abandoning";
            }
            releaseoutput(out);
        }
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename());
    fs::remove_all(folder);
    EXPECT_GE(tried, 2) << "the GIF at least, whole and abandoned";
    for (const std::string& f : left)
        EXPECT_NE(f.find("-whole"), std::string::npos) << "left: " << f;
}

} // namespace
