// The video: FFmpeg's libraries encode the frames and mux them into the
// output file through a custom I/O context, so the usual output rules hold
// (temporary file and rename, a FIFO or standard output written directly).
//
//   .mkv   FFV1 in bgr0 (packed RGB): lossless, frames decode to the PNGs
//   .webm  VP9 lossless in gbrp, coded in chunks side by side (below)
//   .mp4   H.264 (libx264) in yuv420p, what every browser and phone plays;
//          at scale 2 (the default) each cell is 2 x 2 pixels, so the colour
//          subsampling never mixes two cells
// Frames are enlarged by the scale with nearest-pixel sampling (swscale).
//
// This file is its own loadable module (chromasweep-video.so), which the
// tool opens only when a video is asked for (videoload.cpp): FFmpeg's
// libraries pull in over a hundred others, whose start-up alone would
// multiply the memory of every run.
#include "platform/posix/cpus.h"
#include "platform/posix/memoryroom.h"
#include "platform/screen.h"
#include "record/record.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <pthread.h>
#include <signal.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

void moduleabandon();

// One kind of video: the file name's extension, the container, the encoder
// and its pixel format.
struct videokindrow {
    const char* extension;
    const char* muxer;
    const char* encoder;
    AVPixelFormat format;
    bool seeks;   // the container must be able to seek in its file
    int scale;    // the default scale
    bool chunked; // coded in independent chunks, one encoder per CPU
};
const videokindrow kinds[] = {
    {".mkv", "matroska", "ffv1", AV_PIX_FMT_BGR0, false, 1, false},
    {".webm", "webm", "libvpx-vp9", AV_PIX_FMT_GBRP, false, 1, true},
    {".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, true, 2, false},
};

// The kind a name asks for by its extension, wherever it leads; a
// descriptor's name with none of its own ("-", /dev/stdout, /dev/fd/N,
// /proc/PID/fd/N, the file standard output holds) gets Matroska.
const videokindrow* kindof(const std::string& name, bool descriptor) {
    for (const videokindrow& k : kinds) {
        const std::size_t n = std::strlen(k.extension);
        if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, k.extension) == 0)
            return &k;
    }
    return descriptor ? &kinds[0] : nullptr;
}

// What turns screens into the encoder's frames: the RGB the screen shows,
// scaled and converted into the encoder's format. One for each thread that
// converts.
struct converter {
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    std::vector<unsigned char> rgb; // GRIDWIDTH * GRIDHEIGHT * 3
};

// A VP9 recording's chunks (see "VP9 in chunks" below).
struct picture {
    std::vector<unsigned char> screen, palette;
};
struct chunk {
    std::deque<picture> waiting;    // handed over, not yet coded
    bool closed = false;            // every frame of it handed over
    bool coded = false;             // its encoder has given its last packet
    std::vector<AVPacket*> packets; // coded before the chunks ahead were written
};

// The recording: container, encoder, the frame being filled, the RGB frame it
// is converted from, and the output it all goes to.
struct videostate {
    const videokindrow* kind = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr; // the one encoder, unless chunked
    AVStream* stream = nullptr;
    AVIOContext* io = nullptr;
    AVPacket* packet = nullptr;
    converter convert;
    std::FILE* f = nullptr;
    std::int64_t start = 0; // where the video begins in its file
    std::int64_t next = 0;  // the next frame's number
    int width = 0, height = 0;
    double fps = 0;

    // Chunked: chunklock (below) guards everything here but the threads' list.
    std::deque<chunk> chunks; // from the one being written on
    long head = 0;            // chunks[0]'s number
    long chunkframes = 1;     // frames in a chunk
    int coders = 0;           // encoder threads
    bool ended = false;       // no more chunks come
    bool quit = false;        // abandoned: the threads stop
    std::string error;        // the first failure
    std::vector<std::thread> threads;
};
videostate video;
std::mutex chunklock;
std::condition_variable chunkchanged;

int writepacket(void* opaque, std::uint8_t* bytes, int n) {
    auto* f = static_cast<std::FILE*>(opaque);
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(n), f) != static_cast<std::size_t>(n))
        return AVERROR(errno ? errno : EIO);
    return n;
}

// Positions are the container's own, from the start of the video, which
// need not be the start of the file (a descriptor handed over mid-file).
std::int64_t seekfile(void* opaque, std::int64_t offset, int whence) {
    auto* f = static_cast<std::FILE*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return -1;
    if (whence == SEEK_SET) offset += video.start;
    if (fseeko(f, offset, whence) != 0) return AVERROR(errno);
    return ftello(f) - video.start;
}

// libvpx answers a failed allocation with a generic error (FFmpeg's
// wrapper turns it into "Invalid argument" or "Invalid data"), saying what
// it was only in its log line; the line is noted on the thread it came from.
thread_local bool outofmemory = false;

void logline(void* context, int level, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char line[512];
    std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    if (std::strstr(line, "Memory allocation error") != nullptr ||
        std::strstr(line, "Cannot allocate memory") != nullptr)
        outofmemory = true;
    av_log_default_callback(context, level, format, args);
}

bool failed(const char* what, int error, std::string& why) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(outofmemory && error ? AVERROR(ENOMEM) : error, text, sizeof text);
    outofmemory = false;
    why = std::string("video: ") + what + (error ? std::string(": ") + text : "");
    return false;
}

// Writes a packet the encoder gave into the container (which takes it).
bool writeout(AVPacket* packet, AVCodecContext* codec, std::string& why) {
    av_packet_rescale_ts(packet, codec->time_base, video.stream->time_base);
    packet->stream_index = video.stream->index;
    const int r = av_interleaved_write_frame(video.format, packet);
    return r >= 0 || failed("writing", r, why);
}

std::string modulekind(const std::string& name, bool descriptor, bool& needsseek) {
    const videokindrow* k = kindof(name, descriptor);
    if (k == nullptr) return "unknown kind of video; use .mkv, .webm or .mp4";
    if (avcodec_find_encoder_by_name(k->encoder) == nullptr)
        return std::string("this FFmpeg has no ") + k->encoder + " encoder";
    needsseek = k->seeks;
    return "";
}

int modulescale(const std::string& name, bool descriptor) {
    const videokindrow* k = kindof(name, descriptor);
    return k ? k->scale : 1;
}

// H.264's levels (ITU-T H.264 table A-1): the most macroblocks a second and
// a frame, and the most bits a second and of the coded picture buffer for
// the High profile (1.25 times the Main profile's), in kbit.
struct h264level {
    const char* name;
    long mbps, frame, bitrate, buffer;
};
const h264level levels[] = {
    {"3.1", 108000, 3600, 17500, 17500},         {"3.2", 216000, 5120, 25000, 25000},
    {"4", 245760, 8192, 25000, 31250},           {"4.1", 245760, 8192, 62500, 78125},
    {"4.2", 522240, 8704, 62500, 78125},         {"5", 589824, 22080, 168750, 168750},
    {"5.1", 983040, 36864, 300000, 300000},      {"5.2", 2073600, 36864, 300000, 300000},
    {"6", 4177920, 139264, 300000, 300000},      {"6.1", 8355840, 139264, 600000, 600000},
    {"6.2", 16711680, 139264, 1000000, 1000000},
};

// The level a w x h stream at fps fits, with room for the bits a second its
// pictures need at crf 18 (about 2.5 bits a pixel, measured: the cells are
// noise to a coder); the highest when none does (then without a rate cap).
const h264level* levelfor(int w, int h, double fps, bool& capped) {
    const long frame = long((w + 15) / 16) * ((h + 15) / 16);
    const double mbps = frame * fps;
    const double needed = 2.5 * w * h * fps / 1000; // kbit a second
    for (const h264level& l : levels)
        if (frame <= l.frame && mbps <= l.mbps && needed <= l.bitrate) {
            capped = true;
            return &l;
        }
    capped = false;
    return &levels[std::size(levels) - 1];
}

// The colours are the sRGB of the window: BT.709 primaries, sRGB's transfer;
// RGB kinds are full range, H.264's YUV is BT.709 in studio range.
void tagcolours(AVCodecContext* c, bool yuv) {
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_IEC61966_2_1;
    c->colorspace = yuv ? AVCOL_SPC_BT709 : AVCOL_SPC_RGB;
    c->color_range = yuv ? AVCOL_RANGE_MPEG : AVCOL_RANGE_JPEG;
}

// The frames between keyframes: two seconds' worth, or, for VP9, whose
// every chunk starts with one, a second's and at most 30 (the chunk's
// length, which bounds the frames and packets a chunk holds).
int keyframedistance(double fps, bool chunked) {
    const double frames = chunked ? std::min(fps, 30.0) : 2 * fps;
    return frames < 1 ? 1 : static_cast<int>(frames);
}

// An encoder for this recording, opened; nullptr with why when FFmpeg
// refuses. A VP9 recording opens one for each chunk.
AVCodecContext* openencoder(std::string& why) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(video.kind->encoder);
    if (encoder == nullptr) return failed("no encoder", 0, why), nullptr;
    AVCodecContext* c = avcodec_alloc_context3(encoder);
    if (c == nullptr) return failed("no memory", 0, why), nullptr;
    c->width = video.width;
    c->height = video.height;
    c->pix_fmt = video.kind->format;
    const AVRational rate = av_d2q(video.fps, 100000);
    c->time_base = av_inv_q(rate);
    c->framerate = rate;
    c->gop_size = keyframedistance(video.fps, video.kind->chunked);
    if (video.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    if (std::strcmp(video.kind->encoder, "libvpx-vp9") == 0) {
        av_dict_set(&opts, "lossless", "1", 0);
        av_dict_set(&opts, "deadline", "realtime", 0);
        av_dict_set(&opts, "cpu-used", "8", 0);
        av_dict_set(&opts, "lag-in-frames", "0", 0);
        // One thread an encoder, always: this libvpx crashes coding lossless
        // frames in tiles on several threads. The chunks give the CPUs work.
        c->thread_count = 1;
    } else if (std::strcmp(video.kind->encoder, "libx264") == 0) {
        // x264 threads by itself.
        av_dict_set(&opts, "preset", "veryfast", 0);
        av_dict_set(&opts, "crf", "18", 0);
        // The level the stream fits, and x264's buffer held to its limits.
        bool capped = false;
        const h264level* level = levelfor(c->width, c->height, video.fps, capped);
        av_dict_set(&opts, "level", level->name, 0);
        if (capped) {
            c->rc_max_rate = std::int64_t(level->bitrate) * 1000;
            c->rc_buffer_size = static_cast<int>(level->buffer * 1000);
        }
    } else {
        av_dict_set(&opts, "level", "3", 0); // FFV1 version 3: slices, checksums
        av_dict_set(&opts, "slicecrc", "1", 0);
        // Its slices are coded side by side on every CPU the process may use
        // (lossless: the frames decode the same however many there are).
        c->thread_count = std::min(usablecpus(), 16);
        c->thread_type = FF_THREAD_SLICE;
    }
    tagcolours(c, video.kind->format == AV_PIX_FMT_YUV420P);
    const int r = avcodec_open2(c, encoder, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        avcodec_free_context(&c);
        return failed("opening the encoder", r, why), nullptr;
    }
    return c;
}

bool openconverter(converter& k, std::string& why) {
    k.frame = av_frame_alloc();
    if (k.frame == nullptr) return failed("no memory", 0, why);
    k.frame->format = video.kind->format;
    k.frame->width = video.width;
    k.frame->height = video.height;
    const int r = av_frame_get_buffer(k.frame, 0);
    if (r < 0) return failed("no memory", r, why);
    k.scaler =
        sws_getContext(GRIDWIDTH, GRIDHEIGHT, AV_PIX_FMT_RGB24, video.width, video.height,
                       video.kind->format, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (k.scaler == nullptr) return failed("no scaler", 0, why);
    if (video.kind->format == AV_PIX_FMT_YUV420P) {
        // full-range RGB into BT.709 studio-range YUV, as the stream is tagged
        sws_setColorspaceDetails(k.scaler, sws_getCoefficients(SWS_CS_ITU709), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
    // with room for the scaler's vector loads, which may read past a line's end
    k.rgb.resize(GRIDWIDTH * GRIDHEIGHT * 3 + 64);
    return true;
}

void closeconverter(converter& k) {
    sws_freeContext(k.scaler);
    av_frame_free(&k.frame);
    k = converter{};
}

// The screen as shown, into the converter's frame, numbered n.
bool convertscreen(converter& k, const unsigned char* screen, const unsigned char* palette,
                   std::int64_t n, std::string& why) {
    unsigned char colours[256][3];
    showncolours(palette, colours);
    for (int i = 0; i < GRIDWIDTH * GRIDHEIGHT; ++i)
        std::memcpy(&k.rgb[3 * i], colours[screen[i]], 3);
    const int r = av_frame_make_writable(k.frame);
    if (r < 0) return failed("no memory", r, why);
    const std::uint8_t* src[1] = {k.rgb.data()};
    const int stride[1] = {GRIDWIDTH * 3};
    sws_scale(k.scaler, src, stride, 0, GRIDHEIGHT, k.frame->data, k.frame->linesize);
    k.frame->pts = n;
    return true;
}

// Sends one frame (or, with nullptr, the end) to the encoder and hands each
// packet that comes out to deliver.
template <typename F>
bool encode(AVCodecContext* codec, AVFrame* frame, AVPacket* packet, F deliver, std::string& why) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) return failed("encoding", r, why);
    for (;;) {
        r = avcodec_receive_packet(codec, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return failed("encoding", r, why);
        if (!deliver(packet, why)) return false;
    }
}

// --- VP9 in chunks -------------------------------------------------------------
//
// libvpx codes a frame on one thread (its own threads crash on lossless
// frames in tiles, and give little without them). So a VP9 recording is
// coded in chunks of a second, each an independent stream from a keyframe,
// by one encoder thread for each CPU the process may use (at most 4, fewer
// for the largest frames): coder w codes chunks w, w + N, w + 2N ... The
// packets go into the container in
// order: the head chunk's coder writes its own as they come, the others keep
// theirs until every chunk ahead is written. The file is one stream whose
// keyframes are the chunks' starts, and it decodes to the same frames. At
// most N chunks are in flight: the writer waits for room before it starts
// another, so memory stays bounded.

// The chunk numbered c, which must be in flight (under chunklock).
chunk& chunkat(long c) {
    return video.chunks[static_cast<std::size_t>(c - video.head)];
}

// Notes the first failure; every thread stops (under chunklock).
void chunkfailed(const std::string& why) {
    if (video.error.empty()) video.error = why.empty() ? "video: failed" : why;
    video.quit = true;
    chunkchanged.notify_all();
}

// The head chunk is coded: off it goes, and each following chunk's kept
// packets go out, as long as chunks are finished (under chunklock).
bool advancechunks(AVCodecContext* codec, std::string& why) {
    while (!video.chunks.empty() && video.chunks.front().coded) {
        video.chunks.pop_front();
        ++video.head;
        if (video.chunks.empty()) break;
        for (AVPacket*& p : video.chunks.front().packets) {
            const bool ok = writeout(p, codec, why);
            av_packet_free(&p);
            if (!ok) return false;
        }
        video.chunks.front().packets.clear();
    }
    chunkchanged.notify_all();
    return true;
}

// One coder's chunk c, from its first frame to its encoder's last packet
// (hold is chunklock, held on entry and on return).
bool codechunk(long c, converter& k, AVPacket* packet, std::unique_lock<std::mutex>& hold,
               std::string& why) {
    hold.unlock();
    AVCodecContext* codec = openencoder(why);
    hold.lock();
    if (codec == nullptr) return false;
    // Packets out: straight into the container while this chunk is the head,
    // else kept in it until it is.
    auto deliver = [&](AVPacket* p, std::string& whyout) {
        std::lock_guard<std::mutex> held(chunklock);
        if (c == video.head) return writeout(p, codec, whyout);
        AVPacket* kept = av_packet_alloc();
        if (kept == nullptr) return failed("no memory", 0, whyout);
        av_packet_move_ref(kept, p);
        chunkat(c).packets.push_back(kept);
        return true;
    };
    bool ok = true;
    std::int64_t n = c * video.chunkframes;
    for (;;) {
        chunk& mine = chunkat(c);
        chunkchanged.wait(hold, [&] { return video.quit || !mine.waiting.empty() || mine.closed; });
        if (video.quit) break;
        if (mine.waiting.empty()) { // closed: the end of the chunk
            hold.unlock();
            ok = encode(codec, nullptr, packet, deliver, why);
            hold.lock();
            if (ok) {
                chunkat(c).coded = true;
                if (c == video.head) ok = advancechunks(codec, why);
            }
            break;
        }
        picture p = std::move(mine.waiting.front());
        mine.waiting.pop_front();
        hold.unlock();
        ok = convertscreen(k, p.screen.data(), p.palette.data(), n++, why) &&
             encode(codec, k.frame, packet, deliver, why);
        hold.lock();
        if (!ok) break;
    }
    avcodec_free_context(&codec);
    return ok;
}

// Coder w: chunks w, w + N, ... until the recording ends or is abandoned.
void coder(int w) {
    converter k;
    AVPacket* packet = av_packet_alloc();
    std::string why;
    bool ok = (packet != nullptr || failed("no memory", 0, why)) && openconverter(k, why);
    std::unique_lock<std::mutex> hold(chunklock);
    for (long c = w; ok; c += video.coders) {
        chunkchanged.wait(hold, [&] {
            return video.quit || video.ended ||
                   c < video.head + static_cast<long>(video.chunks.size());
        });
        if (video.quit || c >= video.head + static_cast<long>(video.chunks.size())) break;
        ok = codechunk(c, k, packet, hold, why);
    }
    if (!ok) chunkfailed(why);
    hold.unlock();
    closeconverter(k);
    av_packet_free(&packet);
}

// What one VP9 encoder with its converter takes, by scale (1 to 8), in MB:
// resident, and address space, each the peak with two coders less the peak
// with one, recording 60 generations of seed 77
// (bench/encoder_memory.sh build), with a tenth more for safety.
const int encoderresident[8] = {80, 180, 400, 540, 910, 1170, 1630, 1960};
const int encoderaddress[8] = {150, 150, 455, 570, 970, 1375, 1805, 2110};

// How many encoders fit in room, the memory left under the limits in force;
// 0 when not even one does (why then says so).
int encodersfitting(int scale, const memoryroom& room, std::string& why) {
    const long long mb = 1024 * 1024;
    const long long resident = encoderresident[scale - 1] * mb;
    const long long address = encoderaddress[scale - 1] * mb;
    int n = 128;
    if (room.resident >= 0) n = std::min<long long>(n, room.resident / resident);
    if (room.address >= 0) n = std::min<long long>(n, room.address / address);
    if (n >= 1) return n;
    const bool cgroup = room.resident >= 0 && room.resident < resident;
    why = "video: a WebM encoder at --scale " + std::to_string(scale) + " takes about " +
          std::to_string((cgroup ? resident : address) / mb) + " MB of " +
          (cgroup ? "memory" : "address space") + ", and only " +
          std::to_string((cgroup ? room.resident : room.address) / mb) + " MB is left under " +
          (cgroup ? "the memory limit of this process's control group"
                  : "its RLIMIT_AS (ulimit -v)") +
          ": record at a smaller --scale, or as .mkv";
    return 0;
}

// Starts the coders with every signal blocked (stop signals are the
// automaton's thread's to handle).
bool startcoders(int fitting, std::string& why) {
    // An encoder of the largest frames (scale 8) holds about 1.8 GB: two
    // of them at most there, three at 6, four up to 5; and no more than
    // fitting, what the memory left under the limits in force holds.
    const int scale = video.width / GRIDWIDTH;
    video.coders = std::max(1, std::min({usablecpus(), 4, 128 / (scale * scale), fitting}));
    video.chunkframes = keyframedistance(video.fps, true);
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    bool ok = true;
    try {
        for (int w = 0; w < video.coders; ++w) video.threads.emplace_back(coder, w);
    } catch (const std::system_error& e) {
        ok = failed("cannot start the encoder's threads", AVERROR(e.code().value()), why);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

// Hands a frame to its chunk, starting the chunk when there is room.
bool chunkframe(const unsigned char* screen, const unsigned char* palette, std::string& why) {
    picture p{{screen, screen + GRIDWIDTH * GRIDHEIGHT}, {palette, palette + PALETTEBYTES}};
    std::unique_lock<std::mutex> hold(chunklock);
    if (video.next % video.chunkframes == 0) {
        chunkchanged.wait(hold, [] {
            return video.quit || static_cast<long>(video.chunks.size()) < video.coders;
        });
        if (!video.quit) video.chunks.emplace_back();
    }
    if (video.quit) return why = video.error, false;
    chunk& last = video.chunks.back();
    last.waiting.push_back(std::move(p));
    if (++video.next % video.chunkframes == 0) last.closed = true;
    chunkchanged.notify_all();
    return true;
}

// Waits until every chunk is written; the coders end.
bool endchunks(std::string& why) {
    std::unique_lock<std::mutex> hold(chunklock);
    if (!video.chunks.empty()) video.chunks.back().closed = true;
    video.ended = true;
    chunkchanged.notify_all();
    chunkchanged.wait(hold, [] { return video.quit || video.chunks.empty(); });
    const bool ok = video.error.empty();
    if (!ok) why = video.error;
    hold.unlock();
    for (std::thread& t : video.threads) t.join();
    video.threads.clear();
    return ok;
}

// --- the module's entry points ---------------------------------------------------

bool modulebegin(outfile& out, double fps, int scale, const char* comment, std::string& why) {
    moduleabandon();
    video.kind = kindof(out.name, out.descriptorname);
    video.f = out.f;
    video.start = out.start;
    video.width = GRIDWIDTH * scale;
    video.height = GRIDHEIGHT * scale;
    video.fps = fps;
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(logline);
    int r = avformat_alloc_output_context2(&video.format, nullptr, video.kind->muxer, nullptr);
    if (r < 0) return failed("container", r, why);
    const int size = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(size));
    video.io = avio_alloc_context(buffer, size, 1, video.f, nullptr, writepacket,
                                  out.seekable ? seekfile : nullptr);
    if (video.io == nullptr) return failed("no memory", 0, why);
    video.io->seekable = out.seekable ? AVIO_SEEKABLE_NORMAL : 0;
    video.format->pb = video.io;
    video.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Where it comes from, and nothing that varies from run to run (Matroska
    // would write a random segment identifier and the time).
    video.format->flags |= AVFMT_FLAG_BITEXACT;
    av_dict_set(&video.format->metadata, "comment", comment, 0);

    video.stream = avformat_new_stream(video.format, nullptr);
    if (video.stream == nullptr) return failed("no memory", 0, why);
    // The stream's parameters are its encoder's (a chunked recording's
    // encoders are all alike: the first chunk's is opened for them, once
    // it is known that one fits in the memory left).
    const int fitting = video.kind->chunked ? encodersfitting(scale, roomleft(), why) : 1;
    if (fitting == 0) return false;
    video.codec = openencoder(why);
    if (video.codec == nullptr) return false;
    r = avcodec_parameters_from_context(video.stream->codecpar, video.codec);
    if (r < 0) return failed("stream", r, why);
    video.stream->time_base = video.codec->time_base;
    video.stream->avg_frame_rate = video.codec->framerate;
    if (video.kind->chunked) avcodec_free_context(&video.codec);
    r = avformat_write_header(video.format, nullptr);
    if (r < 0) return failed("writing the header", r, why);
    video.next = 0;
    if (video.kind->chunked) return startcoders(fitting, why);
    video.packet = av_packet_alloc();
    if (video.packet == nullptr) return failed("no memory", 0, why);
    return openconverter(video.convert, why);
}

bool writeone(AVPacket* packet, std::string& why) {
    return writeout(packet, video.codec, why);
}

bool moduleframe(const unsigned char* screen, const unsigned char* palette, std::string& why) {
    if (video.kind->chunked) return chunkframe(screen, palette, why);
    return convertscreen(video.convert, screen, palette, video.next++, why) &&
           encode(video.codec, video.convert.frame, video.packet, writeone, why);
}

bool moduleend(std::string& why) {
    bool ok = video.kind->chunked ? endchunks(why)
                                  : encode(video.codec, nullptr, video.packet, writeone, why);
    if (ok) {
        const int r = av_write_trailer(video.format);
        if (r < 0) ok = failed("writing the end", r, why);
    }
    if (ok && video.io) {
        avio_flush(video.io);
        if (video.io->error < 0) ok = failed("writing", video.io->error, why);
    }
    moduleabandon();
    return ok;
}

void moduleabandon() {
    {
        std::lock_guard<std::mutex> hold(chunklock);
        video.quit = true;
    }
    chunkchanged.notify_all();
    for (std::thread& t : video.threads) t.join();
    video.threads.clear();
    for (chunk& c : video.chunks)
        for (AVPacket*& p : c.packets) av_packet_free(&p);
    video.chunks.clear();
    closeconverter(video.convert);
    av_packet_free(&video.packet);
    avcodec_free_context(&video.codec);
    if (video.io) {
        av_freep(&video.io->buffer);
        avio_context_free(&video.io);
    }
    if (video.format) {
        video.format->pb = nullptr;
        avformat_free_context(video.format);
    }
    video = videostate{};
}

} // namespace

extern "C" const videomodule* chromasweep_video_module() {
    static const videomodule table = {VIDEOMODULEVERSION, modulekind, modulescale,  modulebegin,
                                      moduleframe,        moduleend,  moduleabandon};
    return &table;
}
