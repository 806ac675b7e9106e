// Recording: the animated GIF and the videos decode to exactly the frames the
// tool writes as PNGs, with the delays, rates and sizes asked for.
#include "headless.h"

#include <gif_lib.h>
#include <png.h>
#include <sched.h>

#ifdef CHROMASWEEP_VIDEO
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}
#endif

#include "cli/version.h"

#include <csetjmp>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

namespace {

const std::string LONGRUN = "--seed 1 --generations 100000 --quiet ";

using image = std::vector<unsigned char>; // 640 x 480 RGB

image readpng(const fs::path& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, p.c_str())) return {};
    img.format = PNG_FORMAT_RGB;
    image rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

std::string framename(int generation) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", generation);
    return name;
}

// A GIF read back with giflib: every frame composed onto the canvas through
// its own colour table, the delays, and whether it loops.
struct gifread {
    std::vector<image> frames;
    std::vector<int> delays;
    bool loops = false;
    bool localtables = true;
};

gifread readgif(const fs::path& p) {
    gifread out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(p.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) return out;
    image canvas(640 * 480 * 3, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        for (int e = 0; e < frame.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = frame.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
                out.loops = true;
        }
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        out.delays.push_back(gcb.DelayTime);
        const GifImageDesc& d = frame.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        out.localtables = out.localtables && d.ColorMap != nullptr;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifColorType c = map->Colors[frame.RasterBits[y * d.Width + x]];
                unsigned char* px = &canvas[3 * ((d.Top + y) * 640 + d.Left + x)];
                px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue;
            }
        out.frames.push_back(canvas);
    }
    DGifCloseFile(gif, &error);
    return out;
}

TEST_F(headlesstest, GifFramesEqualThePngFrames) {
    const struct {
        const char* args;
        std::vector<int> generations; // recorded
        std::vector<int> delays;      // in hundredths of a second
    } rows[] = {
        // 3 and 4 mixed: the rate kept on average (30 frames: 1.00 s)
        {"--generations 7 --fps 30", {1, 2, 3, 4, 5, 6, 7}, {3, 4, 3, 3, 4, 3, 3}},
        {"--generations 13 --every 6 --fps 2", {6, 12}, {50, 50}},
        {"--generations 3 --fps 100", {1, 2, 3}, {2, 2, 2}}, // never below 2
        {"--generations 2 --fps 2.5", {1, 2}, {40, 40}},
        {"--generations 1 --fps 0.0016", {1}, {62500}},
    };
    for (const auto& r : rows) {
        fs::remove_all(dir / "fr");
        const result got = run(std::string("--seed 5 --quiet --gif a.gif --frames fr ") + r.args);
        ASSERT_EQ(got.status, 0) << r.args << ": " << got.err;
        const gifread gif = readgif(dir / "a.gif");
        ASSERT_EQ(gif.frames.size(), r.generations.size()) << r.args;
        EXPECT_TRUE(gif.loops) << r.args;
        EXPECT_TRUE(gif.localtables) << r.args;
        for (std::size_t i = 0; i < r.generations.size(); ++i) {
            EXPECT_EQ(gif.delays[i], r.delays[i]) << r.args << ": frame " << i;
            const image png = readpng(dir / "fr" / framename(r.generations[i]));
            ASSERT_EQ(png.size(), 640u * 480u * 3u) << framename(r.generations[i]);
            EXPECT_TRUE(gif.frames[i] == png) << r.args << ": frame " << i;
        }
        int pngs = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(dir / "fr")) ++pngs;
        EXPECT_EQ(pngs, static_cast<int>(r.generations.size()))
            << r.args << ": --every thins --frames";
    }
}

// A GIF at --fps 30 plays at 30 frames a second: 30 frames last 1.00 s.
TEST_F(headlesstest, GifKeepsItsRateOnAverage) {
    for (const auto& [fps, frames, total] :
         {std::tuple{"30", 30, 100}, std::tuple{"24", 48, 200}, std::tuple{"7", 14, 200}}) {
        const result got = run(std::string("--seed 5 --quiet --gif a.gif --fps ") + fps +
                               " --generations " + std::to_string(frames));
        ASSERT_EQ(got.status, 0) << got.err;
        const gifread gif = readgif(dir / "a.gif");
        ASSERT_EQ(gif.delays.size(), static_cast<std::size_t>(frames)) << fps;
        int sum = 0;
        for (int d : gif.delays) sum += d;
        EXPECT_EQ(sum, total) << "--fps " << fps;
    }
}

#ifdef CHROMASWEEP_VIDEO

// A video read back with libavformat and libavcodec: size, rate, and every
// frame as 640 x 480 RGB (taking one pixel per cell of a scaled video).
struct videoread {
    int width = 0, height = 0;
    AVRational rate{0, 1};
    std::string codec, format;
    // the colour tags (primaries, transfer, matrix, range) and H.264's level
    std::string primaries, transfer, matrix, range;
    int level = 0;
    std::vector<image> frames;   // decoded as the tags say
    std::vector<long> keyframes; // the numbers of the packets that are keyframes
    std::string comment;         // the container's comment tag
};

videoread readvideo(const fs::path& p) {
    videoread out;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, p.c_str(), nullptr, nullptr) < 0) return out;
    avformat_find_stream_info(fmt, nullptr);
    const int s = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodecParameters* par = fmt->streams[s]->codecpar;
    const AVCodec* dec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    avcodec_parameters_to_context(ctx, par);
    avcodec_open2(ctx, dec, nullptr);
    out.width = par->width;
    out.height = par->height;
    out.rate = fmt->streams[s]->avg_frame_rate;
    out.codec = dec->name;
    out.format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
    auto named = [](const char* n) { return std::string(n ? n : "?"); };
    out.primaries = named(av_color_primaries_name(par->color_primaries));
    out.transfer = named(av_color_transfer_name(par->color_trc));
    out.matrix = named(av_color_space_name(par->color_space));
    out.range = named(av_color_range_name(par->color_range));
    out.level = par->level;
    if (const AVDictionaryEntry* e = av_dict_get(fmt->metadata, "comment", nullptr, 0))
        out.comment = e->value;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            sws = sws_getCachedContext(sws, frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), 640, 480,
                                       AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
            // YUV through the matrix and range the stream says it has
            // (untagged: swscale's own, BT.601)
            sws_setColorspaceDetails(sws,
                                     sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709
                                                             ? SWS_CS_ITU709
                                                             : SWS_CS_DEFAULT),
                                     frame->color_range == AVCOL_RANGE_JPEG,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            image rgb(640 * 480 * 3);
            std::uint8_t* dst[1] = {rgb.data()};
            const int stride[1] = {640 * 3};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
            out.frames.push_back(std::move(rgb));
        }
    };
    for (long n = 0; av_read_frame(fmt, pkt) >= 0;) {
        if (pkt->stream_index == s && (pkt->flags & AV_PKT_FLAG_KEY)) out.keyframes.push_back(n);
        if (pkt->stream_index == s) ++n;
        if (pkt->stream_index == s && avcodec_send_packet(ctx, pkt) == 0) drain();
        av_packet_unref(pkt);
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return out;
}

TEST_F(headlesstest, VideosHaveTheFramesSizeAndRateAskedFor) {
    const struct {
        const char* file;
        const char* args;
        int width, height, fps;
        const char* codec;
        const char* format;
        bool lossless; // decoded frames equal the PNGs exactly
    } rows[] = {
        {"a.mkv", "--fps 25", 640, 480, 25, "ffv1", "bgr0", true},
        {"b.mkv", "--fps 10 --scale 3", 1920, 1440, 10, "ffv1", "bgr0", true},
        {"a.webm", "", 640, 480, 30, "vp9", "gbrp", true},
        {"a.mp4", "", 1280, 960, 30, "h264", "yuv420p", false},
    };
    for (const auto& r : rows) {
        fs::remove_all(dir / "fr");
        const result got =
            run(std::string("--seed 11 --generations 4 --quiet --frames fr --video ") + r.file +
                " " + r.args);
        ASSERT_EQ(got.status, 0) << r.file << ": " << got.err;
        const videoread v = readvideo(dir / r.file);
        EXPECT_EQ(v.width, r.width) << r.file;
        EXPECT_EQ(v.height, r.height) << r.file;
        EXPECT_EQ(v.rate.num, r.fps * v.rate.den) << r.file;
        EXPECT_EQ(v.codec, r.codec) << r.file;
        EXPECT_EQ(v.format, r.format) << r.file;
        ASSERT_EQ(v.frames.size(), 4u) << r.file;
        // tagged as what they are: sRGB colours
        EXPECT_EQ(v.primaries, "bt709") << r.file;
        EXPECT_EQ(v.transfer, "iec61966-2-1") << r.file;
        EXPECT_EQ(v.matrix, r.lossless ? "gbr" : "bt709") << r.file;
        EXPECT_EQ(v.range, r.lossless ? "pc" : "tv") << r.file;
        if (!r.lossless) {
            // H.264: the level 1280 x 960 at 30 a second and its bits fit
            // (5: 168.75 Mb/s), and the frames, decoded as tagged, as near
            // the PNGs as before (mean channel difference)
            EXPECT_EQ(v.level, 50) << r.file;
            double sum = 0;
            int most = 0;
            std::size_t n = 0;
            for (int g = 1; g <= 4; ++g) {
                const image png = readpng(dir / "fr" / framename(g));
                for (std::size_t k = 0; k < png.size(); ++k, ++n) {
                    const int d = std::abs(int(png[k]) - int(v.frames[g - 1][k]));
                    sum += d;
                    most = std::max(most, d);
                }
            }
            std::printf("%s: mean channel difference %.3f, largest %d\n", r.file, sum / n, most);
            // (4.229 before the stream was tagged, read with BT.601: no further)
            EXPECT_LE(sum / n, 4.25) << r.file;
            continue;
        }
        for (int g = 1; g <= 4; ++g)
            EXPECT_TRUE(v.frames[g - 1] == readpng(dir / "fr" / framename(g)))
                << r.file << ": frame " << g;
    }
}

// A WebM is coded in chunks of a second's frames (at most 30) side by side,
// each from a keyframe, and written in order: one stream that decodes to the
// frames, whichever encoder coded them. (At 2 frames a second a chunk is 2
// frames: 7 frames are 4 chunks, more than one round of encoders where the
// test may use several CPUs; on one CPU one encoder codes them all.)
TEST_F(headlesstest, AWebmIsCodedInChunksFromKeyframesAndDecodesInOrder) {
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    int first = 0;
    while (!CPU_ISSET(first, &mine)) ++first;
    const std::string onecpu = "taskset -c " + std::to_string(first) + " ";
    const struct {
        const char* args;
        std::string prefix;
        int frames;
        std::vector<long> starts; // the chunks' (the encoder may add keyframes)
    } rows[] = {
        {"--fps 2 --generations 7", "", 7, {0, 2, 4, 6}},
        {"--fps 2 --generations 7", onecpu, 7, {0, 2, 4, 6}},
        {"--fps 100 --generations 31", "", 31, {0, 30}},
        {"--fps 0.5 --generations 3", "", 3, {0, 1, 2}},
    };
    for (const auto& r : rows) {
        const std::string what = r.prefix + r.args;
        fs::remove_all(dir / "fr");
        const result got =
            run(std::string("--seed 5 --quiet --frames fr --video c.webm ") + r.args, r.prefix);
        ASSERT_EQ(got.status, 0) << what << ": " << got.err;
        const videoread v = readvideo(dir / "c.webm");
        for (long k : r.starts)
            EXPECT_TRUE(std::count(v.keyframes.begin(), v.keyframes.end(), k) == 1)
                << what << ": no keyframe at " << k;
        ASSERT_EQ(v.frames.size(), static_cast<std::size_t>(r.frames)) << what;
        for (int g = 1; g <= r.frames; ++g)
            ASSERT_TRUE(v.frames[g - 1] == readpng(dir / "fr" / framename(g)))
                << what << ": frame " << g;
    }
}

// '-' into a file that already holds something, or is open for appending:
// the video starts where the descriptor stood and plays as the same video
// written to a file of its own (it seeks only where it may, from its start).
TEST_F(headlesstest, VideoToADescriptorMidFile) {
    ASSERT_EQ(run("--seed 1 --generations 3 --quiet --video plain.mkv").status, 0);
    const videoread plain = readvideo(dir / "plain.mkv");
    ASSERT_EQ(plain.frames.size(), 3u);
    const std::string tool = " --seed 1 --generations 3 --quiet --video -";
    const struct {
        const char* what;
        std::string cmd;
    } rows[] = {
        {"at an offset", "{ printf HEADER; \"$T\"" + tool + "; } >got"},
        {"appending", "printf HEADER >got && \"$T\"" + tool + " >>got"},
        {"/dev/stdout at an offset",
         "{ printf HEADER; \"$T\" --seed 1 --generations 3 --quiet --video /dev/stdout; } >got"},
    };
    for (const auto& r : rows) {
        ASSERT_EQ(shell(r.cmd + " 2>err"), 0) << r.what << ": " << slurp(dir / "err");
        const std::string got = slurp(dir / "got");
        ASSERT_EQ(got.substr(0, 6), "HEADER") << r.what;
        std::ofstream(dir / "rest.mkv", std::ios::binary) << got.substr(6);
        const videoread v = readvideo(dir / "rest.mkv");
        EXPECT_EQ(v.codec, "ffv1") << r.what;
        ASSERT_EQ(v.frames.size(), 3u) << r.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(v.frames[i] == plain.frames[i]) << r.what << " " << i;
    }
}

#endif

#ifdef CHROMASWEEP_VIDEO
// A video goes where its name leads, of the kind its name says; a name
// with no kind of its own that names a descriptor, in any spelling, writes
// Matroska.
TEST_F(headlesstest, VideoKindByNameOrDescriptor) {
    const std::string matroska = "\x1a\x45\xdf\xa3";
    const struct {
        std::string cmd; // writes out.bin
        std::string magic;
        std::size_t at;
    } rows[] = {
        {"\"$T\" " + std::string("--video - >out.bin"), matroska, 0},
        {"\"$T\" --video /dev/stdout >out.bin", matroska, 0},
        {"\"$T\" --video /dev/fd/1 >out.bin", matroska, 0},
        {"\"$T\" --video /proc/self/fd/1 >out.bin", matroska, 0},
        {"\"$T\" --video /proc/thread-self/fd/1 >out.bin", matroska, 0},
        {"sh -c '\"$T\" --video /proc/$$/fd/1' >out.bin", matroska, 0}, // the shell's
        {"\"$T\" --video /dev/fd/3 3>out.bin", matroska, 0},
        {"\"$T\" --video out.mp4 >out.mp4 && mv out.mp4 out.bin", "ftyp", 4},
    };
    for (const auto& r : rows) {
        std::string line = r.cmd;
        const std::string args = "--seed 3 --generations 2 --quiet ";
        line.insert(line.find("--video"), args);
        ASSERT_EQ(shell("rm -f out.bin; " + line + " 2>err"), 0)
            << line << ": " << slurp(dir / "err");
        const std::string got = slurp(dir / "out.bin");
        EXPECT_EQ(got.substr(r.at, r.magic.size()), r.magic) << line;
    }
}
#endif

TEST_F(headlesstest, RecordingUsageErrors) {
    ASSERT_EQ(std::system(("mkfifo '" + (dir / "ff.mp4").string() + "'").c_str()), 0);
    const struct {
        std::string args;
        std::string err;
    } rows[] = {
        {"--video a.avi", "unknown kind of video"},
        {"--video a.mp4 --every 0", "--every: '0' is not a number from 1"},
        {"--gif a.gif --fps 0", "--fps: '0' is not a number from 0.00153 to 100"},
        {"--gif a.gif --fps 101", "--fps: '101'"},
        {"--gif a.gif --fps 2.5", ""},
        {"--gif a.gif --fps .5", ""},
        {"--gif a.gif --fps 0.0015", "--fps: '0.0015'"}, // a delay of 66667 centiseconds
        {"--gif a.gif --fps nan", "--fps: 'nan'"},
        {"--gif a.gif --fps inf", "--fps: 'inf'"},
        {"--gif a.gif --fps 0x1p3", "--fps: '0x1p3'"},
        {"--gif a.gif --fps 1e1", "--fps: '1e1'"},
        {"--gif a.gif --fps 5.", "--fps: '5.'"},
        {"--gif a.gif --fps -5", "--fps: '-5'"},
        {"--video a.mkv --scale 9", "--scale: '9' is not a number from 1 to 8"},
        {"--video -", ""}, // allowed: Matroska
        {"--gif a.gif --generations 3 --every 5", "nothing to record"},
        {"--frames fr --generations 0", "nothing to record"},
        {"--gif '' ", "--gif: an empty file name"},
        {"--gif x --video x.mkv --png x", "are the same file"},
        {"--gif - --png -", "only one output can be '-'"},
    };
    for (const auto& r : rows) {
        const result got = run("--seed 1 --quiet " + r.args);
        if (r.err.empty()) {
            EXPECT_EQ(got.status, 0) << r.args << ": " << got.err;
            continue;
        }
        EXPECT_EQ(got.status, 2) << r.args << ": " << got.err;
        EXPECT_NE(got.err.find(r.err), std::string::npos) << r.args << ": " << got.err;
        const std::string line = withouttry(got.err);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << r.args;
    }
#ifdef CHROMASWEEP_VIDEO
    // An .mp4 must seek in its file: not onto a FIFO or a device.
    for (const char* name : {"ff.mp4", "/dev/null.mp4"}) {
        if (name[0] == '/') {
            ASSERT_EQ(shell("ln -s /dev/null null.mp4"), 0);
        }
        const result fifo =
            run(std::string("--seed 1 --quiet --video ") + (name[0] == '/' ? "null.mp4" : name));
        EXPECT_EQ(fifo.status, 2) << name << ": " << fifo.err;
        EXPECT_NE(fifo.err.find("must seek"), std::string::npos) << fifo.err;
    }
#endif
    for (const std::string& f : files())
        EXPECT_EQ(f.rfind(".chromasweep-", 0), std::string::npos) << "left " << f;
}

TEST_F(headlesstest, FailedOrStoppedRecordingLeavesNoFile) {
    // Files may grow to 2 MB: the GIF and the video outgrow that mid-run.
    const result big =
        run("--seed 2 --generations 400 --quiet --gif a.gif", "trap '' XFSZ; ulimit -f 2000; ");
    EXPECT_EQ(big.status, 1) << big.err;
    EXPECT_NE(big.err.find("cannot write 'a.gif'"), std::string::npos) << big.err;
#ifdef CHROMASWEEP_VIDEO
    // (a WebM's writes come from its encoders' threads)
    for (const std::string name : {"a.mkv", "a.webm"}) {
        const result bigv = run("--seed 2 --generations 400 --quiet --video " + name,
                                "trap '' XFSZ; ulimit -f 2000; ");
        EXPECT_EQ(bigv.status, 1) << bigv.err;
        EXPECT_NE(bigv.err.find("cannot write '" + name + "'"), std::string::npos) << bigv.err;
        EXPECT_NE(bigv.err.find("File too large"), std::string::npos) << bigv.err;
    }
#endif
    EXPECT_TRUE(files().empty()) << "no partial file, no temporary file";
    const std::string cmd = "cd '" + dir.string() + "' && { '" + tool() +
                            "' --seed 1 --generations 2000000 --gif a.gif" +
#ifdef CHROMASWEEP_VIDEO
                            std::string(" --video v.mkv") +
#else
                            std::string() +
#endif
                            " 2>/dev/null & pid=$!; sleep 1; kill -TERM $pid; wait $pid; }";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 143);
    EXPECT_TRUE(files().empty()) << "no partial file after SIGTERM";
}

#ifdef CHROMASWEEP_VIDEO
// A stop signal ends the run at once whatever the encoder is doing, with the
// largest frames of every codec: the old file stays as it was.
TEST_F(headlesstest, StopSignalEndsEveryCodecAtTheLargestScale) {
    for (const char* name : {"v.mkv", "v.webm", "v.mp4"}) {
        std::ofstream(dir / name) << "old";
        const int status =
            shell("{ \"$T\" --seed 2 --generations 20 --quiet --scale 8 --video " +
                  std::string(name) + " 2>err & p=$!; sleep 1; kill -TERM $p; wait $p; }");
        EXPECT_EQ(status, 143) << name << ": " << slurp(dir / "err");
        EXPECT_EQ(slurp(dir / name), "old") << name;
        EXPECT_EQ(files().size(), 2u) << name << ": the video and err, nothing else";
        fs::remove(dir / name);
    }
}
#endif

#ifdef CHROMASWEEP_VIDEO
// A memory control group of the test's own below the process's (v2 or v1),
// limited to limit bytes: the folder whose cgroup.procs takes a process;
// "" where none can be made here, with why.
std::string memorygroup(long long limit, std::string& why) {
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const std::size_t a = line.find(':'), b = line.find(':', a + 1);
        const std::string controllers = "," + line.substr(a + 1, b - a - 1) + ",";
        std::string base, file;
        if (controllers == ",,") {
            base = "/sys/fs/cgroup", file = "memory.max";
        } else if (controllers.find(",memory,") != std::string::npos) {
            base = "/sys/fs/cgroup/memory", file = "memory.limit_in_bytes";
        } else {
            continue;
        }
        std::string path = line.substr(b + 1);
        if (!fs::is_directory(base + path)) path = "/";
        const std::string group =
            base + (path == "/" ? "" : path) + "/chromasweep-test-" + std::to_string(getpid());
        if (!fs::create_directory(group) && !fs::is_directory(group)) continue;
        std::ofstream(group + "/" + file) << limit;
        std::ifstream back(group + "/" + file);
        long long got = 0;
        if (back >> got && got > 0 && got <= limit) return group;
        rmdir(group.c_str());
    }
    why = "no memory control group can be made here (needs root and a writable cgroup)";
    return "";
}

// Under a memory limit the WebM encoders are as many as fit: a run records,
// and where not even one encoder fits, it is refused with the figures
// before it starts, leaving nothing.
TEST_F(headlesstest, WebmEncodersFitTheMemoryLimit) {
    std::string why;
    const long long limit = 600LL << 20;
    const std::string group = memorygroup(limit, why);
    if (group.empty()) GTEST_SKIP() << why;
    const struct {
        const char* args;
        int status;
        std::string err;
    } rows[] = {
        {"--generations 70 --video a.webm", 0, ""},
        {"--generations 70 --scale 8 --video a.webm", 1,
         "cannot write 'a.webm': video: a WebM encoder at --scale 8 takes about 1960 MB of "
         "memory, and only "},
    };
    for (const auto& r : rows) {
        const int status = shell("sh -c 'echo $$ >\"$0/cgroup.procs\" && exec \"$T\" --seed 1 "
                                 "--quiet " +
                                 std::string(r.args) + " 2>err' '" + group + "'");
        const std::string err = slurp(dir / "err");
        EXPECT_EQ(status, r.status) << r.args << ": " << err;
        if (r.status == 0) {
            EXPECT_GT(fs::file_size(dir / "a.webm"), 0u) << r.args;
        } else {
            EXPECT_NE(err.find(r.err), std::string::npos) << r.args << ": " << err;
            EXPECT_NE(err.find(" MB is left under the memory limit"), std::string::npos) << err;
            EXPECT_FALSE(fs::exists(dir / "a.webm")) << r.args;
        }
        fs::remove(dir / "a.webm");
    }
    rmdir(group.c_str());
}
#endif

// SIGTERM ends a run whose reader has stopped reading, and the cut stream
// has no trailer: its reader can tell. (How soon: bench/stop_measure.sh.)
TEST_F(headlesstest, StopSignalCutsAStalledStream) {
    // The reader reads nothing until the tool has ended (its time is in ms).
    const std::string reader = "{ while [ ! -e ms ]; do sleep 0.05; done; cat; } >got.gif";
    // Sends SIGTERM to $p a second into the run; its status and the time it
    // took to end go to files.
    const std::string measure =
        "sleep 1; t0=$(date +%s%N); kill -TERM $p; wait $p; echo $? >status; "
        "echo $((($(date +%s%N) - t0) / 1000000)) >ms";
    const struct {
        const char* what;
        std::string cmd;
    } rows[] = {
        {"FIFO", "mkfifo ff && { " + reader + " <ff & } && { \"$T\" " + LONGRUN +
                     "--gif ff 2>err & p=$!; } && " + measure + "; wait"},
        // the writer's side of the pipe measures in a subshell of its own
        {"pipe",
         "{ \"$T\" " + LONGRUN + "--gif - 2>err & p=$!; " + measure + "; } | " + reader + "; wait"},
    };
    for (const auto& r : rows) {
        fs::remove(dir / "ff");
        fs::remove(dir / "got.gif");
        fs::remove(dir / "ms");
        const std::string& cmd = r.cmd;
        ASSERT_EQ(shell(cmd), 0) << r.what;
        EXPECT_EQ(slurp(dir / "status"), "143\n") << r.what << ": " << slurp(dir / "err");
        const std::vector<unsigned char> got = bytes("got.gif");
        ASSERT_GT(got.size(), 6u) << r.what << ": the stream began";
        EXPECT_EQ(std::string(got.begin(), got.begin() + 6), "GIF89a") << r.what;
        int error = 0;
        GifFileType* gif = DGifOpenFileName((dir / "got.gif").c_str(), &error);
        ASSERT_NE(gif, nullptr) << r.what;
        EXPECT_EQ(DGifSlurp(gif), GIF_ERROR) << r.what << ": a cut stream reads as cut";
        DGifCloseFile(gif, &error);
    }
}

// A kill that cannot be caught leaves the old files and nothing else: the
// files being written have no name yet.
TEST_F(headlesstest, KillLeavesNoTemporaryFile) {
    std::ofstream(dir / "a.gif") << "old";
    shell("{ timeout -s KILL 120 \"$T\" --seed 1 --generations 100000 --quiet --gif a.gif --png "
          "p.png --frames fr 2>/dev/null & p=$!; "
          "while [ ! -e fr/frame-00002.png ]; do sleep 0.05; done; kill -KILL $p; wait $p; }");
    EXPECT_EQ(slurp(dir / "a.gif"), "old");
    for (const std::string& f : files()) EXPECT_TRUE(f == "a.gif" || f == "fr") << "left " << f;
    for (const auto& e : fs::directory_iterator(dir / "fr"))
        EXPECT_EQ(e.path().filename().string().rfind("frame-", 0), 0u) << "left " << e.path();
}

TEST_F(headlesstest, FramesAfterEveryGeneration) {
    ASSERT_EQ(run("--seed 3 --generations 3 --quiet --frames f --png last.png").status, 0);
    EXPECT_TRUE(fs::exists(dir / "f/frame-00001.png"));
    EXPECT_TRUE(fs::exists(dir / "f/frame-00002.png"));
    EXPECT_FALSE(fs::exists(dir / "f/frame-00004.png"));
    EXPECT_EQ(bytes("f/frame-00003.png"), bytes("last.png"));
}

// Frames encoded side by side (a pool of encoders, a writer in order) are
// each their own generation's picture: frame n equals a run of n generations.
TEST_F(headlesstest, EachFrameIsItsGenerationsPicture) {
    ASSERT_EQ(run("--seed 9 --generations 12 --every 3 --quiet --frames f").status, 0);
    for (int n : {3, 6, 9, 12}) {
        const std::string png = "p" + std::to_string(n) + ".png";
        ASSERT_EQ(
            run("--seed 9 --quiet --generations " + std::to_string(n) + " --png " + png).status, 0);
        char frame[32];
        std::snprintf(frame, sizeof frame, "f/frame-%05d.png", n);
        EXPECT_EQ(bytes(frame), bytes(png)) << frame;
    }
}

TEST_F(headlesstest, SignalStopsTheRunWithOnlyFinishedFrames) {
    const struct {
        const char* sig;
        int status;
    } rows[] = {{"INT", 130}, {"TERM", 143}, {"HUP", 129}, {"QUIT", 131}};
    for (const auto& r : rows) {
        const std::string args = "--seed 1 --generations 2000000 --grid g --png p.png --frames fr";
        // A shell starts a background job with SIGINT and SIGQUIT ignored.
        const std::string cmd = "cd '" + dir.string() + "' && { env --default-signal=INT,QUIT '" +
                                tool() + "' " + args + " 2>/dev/null & pid=$!; sleep 1; kill -" +
                                r.sig + " $pid; wait $pid; }";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << r.sig;
        EXPECT_EQ(WEXITSTATUS(raw), r.status) << r.sig;
        EXPECT_EQ(files(), std::vector<std::string>{"fr"}) << r.sig << ": only the frames";
        int frames = 0;
        for (auto& e : fs::directory_iterator(dir / "fr")) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.rfind("frame-", 0), 0u) << r.sig << ": left " << name;
            ++frames;
        }
        EXPECT_GT(frames, 0) << r.sig;
        fs::remove_all(dir / "fr");
    }
}

TEST_F(headlesstest, FramesFolderWithTrailingSlashIsCreated) {
    ASSERT_EQ(run("--seed 7 --generations 2 --quiet --frames frames/").status, 0);
    EXPECT_TRUE(fs::exists(dir / "frames/frame-00002.png"));
}

// Every file names the run it shows, so that it can be made again: the
// PNG's text chunks, the GIF's comment, the video's comment tag; nothing in
// them varies, so two runs of a seed and count give the same bytes. The
// summary names the seed too, also one taken from the clock, and that seed
// makes the same picture again.
std::map<std::string, std::string> pngtext(const fs::path& p) {
    std::map<std::string, std::string> words;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (f == nullptr) return words;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        png_textp text = nullptr;
        const int n = png_get_text(png, info, &text, nullptr);
        for (int i = 0; i < n; ++i) words[text[i].key] = text[i].text;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return words;
}

std::string gifcomment(const fs::path& p) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(p.c_str(), &error);
    std::string comment;
    if (gif == nullptr) return comment;
    // (giflib keeps the extensions before an image with that image)
    auto take = [&](const ExtensionBlock* blocks, int n) {
        for (int i = 0; i < n; ++i)
            if (blocks[i].Function == COMMENT_EXT_FUNC_CODE)
                comment.append(reinterpret_cast<const char*>(blocks[i].Bytes), blocks[i].ByteCount);
    };
    if (DGifSlurp(gif) == GIF_OK) {
        take(gif->ExtensionBlocks, gif->ExtensionBlockCount);
        for (int i = 0; i < gif->ImageCount; ++i)
            take(gif->SavedImages[i].ExtensionBlocks, gif->SavedImages[i].ExtensionBlockCount);
    }
    DGifCloseFile(gif, &error);
    return comment;
}

TEST_F(headlesstest, EveryFileNamesItsRunAndTheSameRunGivesTheSameFile) {
    const std::string version = CHROMASWEEP_VERSION;
    const struct { long seed, generations; } runs[] = {{5, 0}, {5, 12}, {65535, 6}};
    for (const auto& r : runs) {
        const std::string s = std::to_string(r.seed), g = std::to_string(r.generations);
        for (const char* copy : {"a", "b"}) {
            const result got =
                run("--seed " + s + " --generations " + g + " --png " + copy + ".png");
            ASSERT_EQ(got.status, 0) << got.err;
            EXPECT_NE(got.err.find(g + " generation" + (r.generations == 1 ? "" : "s") +
                                   " of seed " + s + " in "),
                      std::string::npos)
                << got.err;
        }
        EXPECT_EQ(slurp(dir / "a.png"), slurp(dir / "b.png")) << "seed " << s << ", " << g;
        const auto words = pngtext(dir / "a.png");
        EXPECT_EQ(words.count("Software") ? words.at("Software") : "", "chromasweep " + version);
        EXPECT_EQ(words.count("Seed") ? words.at("Seed") : "", s);
        EXPECT_EQ(words.count("Generation") ? words.at("Generation") : "", g);
        EXPECT_EQ(words.count("Comment") ? words.at("Comment") : "",
                  "chromasweep " + version + ", seed " + s + ", generation " + g +
                      " (chromasweep-headless --seed " + s + " --generations " + g + ")");
    }

    // The animations and the frames of one run, twice.
    std::string recordings = "--gif a.gif --frames fr";
#ifdef CHROMASWEEP_VIDEO
    recordings += " --video a.mkv";
#endif
    const std::string animation = "chromasweep " + version +
                                  ", seed 9, generations 3 to 12 every 3 (chromasweep-headless "
                                  "--seed 9 --generations 12 --every 3)";
    std::map<std::string, std::string> first;
    for (int k = 0; k < 2; ++k) {
        fs::remove_all(dir / "fr");
        const result got = run("--seed 9 --generations 12 --every 3 --quiet " + recordings);
        ASSERT_EQ(got.status, 0) << got.err;
        for (const char* f : {"a.gif", "fr/frame-00006.png", "a.mkv"}) {
            if (!fs::exists(dir / f)) continue;
            if (k == 0)
                first[f] = slurp(dir / f);
            else
                EXPECT_EQ(first[f], slurp(dir / f)) << f << " differs between two runs";
        }
    }
    EXPECT_EQ(gifcomment(dir / "a.gif"), animation);
    const auto frame = pngtext(dir / "fr" / "frame-00006.png");
    EXPECT_EQ(frame.count("Generation") ? frame.at("Generation") : "", "6");
    EXPECT_EQ(frame.count("Seed") ? frame.at("Seed") : "", "9");
#ifdef CHROMASWEEP_VIDEO
    for (const char* name : {"a.webm", "a.mp4"}) {
        std::string bytes[2];
        for (std::string& b : bytes) {
            const result got =
                run(std::string("--seed 9 --generations 12 --every 3 --quiet --video ") + name);
            ASSERT_EQ(got.status, 0) << got.err;
            b = slurp(dir / name);
        }
        EXPECT_EQ(bytes[0], bytes[1]) << name << " differs between two runs";
        EXPECT_EQ(readvideo(dir / name).comment, animation) << name;
    }
    EXPECT_EQ(readvideo(dir / "a.mkv").comment, animation);
#endif

    // A seed from the clock, as the summary names it, makes the same picture.
    const result clock = run("--generations 6 --png c.png");
    ASSERT_EQ(clock.status, 0) << clock.err;
    const auto at = clock.err.find(" of seed ");
    ASSERT_NE(at, std::string::npos) << clock.err;
    const std::string seed = clock.err.substr(at + 9, clock.err.find(' ', at + 9) - at - 9);
    EXPECT_EQ(pngtext(dir / "c.png").count("Seed") ? pngtext(dir / "c.png").at("Seed") : "", seed);
    ASSERT_EQ(run("--seed " + seed + " --generations 6 --png d.png").status, 0);
    EXPECT_EQ(slurp(dir / "c.png"), slurp(dir / "d.png"));
}

} // namespace
