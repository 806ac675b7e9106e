// The video: FFmpeg's libraries encode the frames and mux them into the
// output file through a custom I/O context, so the usual output rules hold
// (temporary file and rename, a FIFO or standard output written directly).
//
//   .mkv   FFV1 in bgr0 (packed RGB): lossless, frames decode to the PNGs
//   .webm  VP9 lossless in gbrp
//   .mp4   H.264 (libx264) in yuv420p, what every browser and phone plays;
//          at scale 2 (the default) each cell is 2 x 2 pixels, so the colour
//          subsampling never mixes two cells
// Frames are enlarged by the scale with nearest-pixel sampling (swscale).
//
// This file is its own loadable module (chromasweep-video.so), which the
// tool opens only when a video is asked for (videoload.cpp): FFmpeg's
// libraries pull in over a hundred others, whose start-up alone would
// multiply the memory of every run.
#include "platform/cpus.h"
#include "record/record.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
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
    bool seeks; // the container must be able to seek in its file
    int scale;  // the default scale
};
const videokindrow kinds[] = {
    {".mkv", "matroska", "ffv1", AV_PIX_FMT_BGR0, false, 1},
    {".webm", "webm", "libvpx-vp9", AV_PIX_FMT_GBRP, false, 1},
    {".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, true, 2},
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

// The recording: container, encoder, the frame being filled, the RGB frame it
// is converted from, and the output it all goes to.
struct videostate {
    const videokindrow* kind = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVIOContext* io = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<unsigned char> rgb; // GRIDWIDTH * GRIDHEIGHT * 3
    std::FILE* f = nullptr;
    std::int64_t start = 0; // where the video begins in its file
    std::int64_t next = 0;  // the next frame's number
    bool headerdone = false;
};
videostate v;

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
    if (whence == SEEK_SET) offset += v.start;
    if (fseeko(f, offset, whence) != 0) return AVERROR(errno);
    return ftello(f) - v.start;
}

bool failed(const char* what, int error, std::string& why) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(error, text, sizeof text);
    why = std::string("video: ") + what + (error ? std::string(": ") + text : "");
    return false;
}

// Sends one frame (or, with nullptr, the end) to the encoder and writes what
// comes out.
bool encode(AVFrame* frame, std::string& why) {
    int r = avcodec_send_frame(v.codec, frame);
    if (r < 0) return failed("encoding", r, why);
    for (;;) {
        r = avcodec_receive_packet(v.codec, v.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return failed("encoding", r, why);
        av_packet_rescale_ts(v.packet, v.codec->time_base, v.stream->time_base);
        v.packet->stream_index = v.stream->index;
        r = av_interleaved_write_frame(v.format, v.packet);
        if (r < 0) return failed("writing", r, why);
    }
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

bool modulebegin(outfile& out, double fps, int scale, std::string& why) {
    moduleabandon();
    v.kind = kindof(out.name, out.descriptorname);
    v.f = out.f;
    v.start = out.start;
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* encoder = avcodec_find_encoder_by_name(v.kind->encoder);
    if (encoder == nullptr) return failed("no encoder", 0, why);
    int r = avformat_alloc_output_context2(&v.format, nullptr, v.kind->muxer, nullptr);
    if (r < 0) return failed("container", r, why);
    const int size = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(size));
    v.io = avio_alloc_context(buffer, size, 1, v.f, nullptr, writepacket,
                              out.seekable ? seekfile : nullptr);
    if (v.io == nullptr) return failed("no memory", 0, why);
    v.io->seekable = out.seekable ? AVIO_SEEKABLE_NORMAL : 0;
    v.format->pb = v.io;
    v.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    v.stream = avformat_new_stream(v.format, nullptr);
    v.codec = avcodec_alloc_context3(encoder);
    if (v.stream == nullptr || v.codec == nullptr) return failed("no memory", 0, why);
    v.codec->width = GRIDWIDTH * scale;
    v.codec->height = GRIDHEIGHT * scale;
    v.codec->pix_fmt = v.kind->format;
    const AVRational rate = av_d2q(fps, 100000);
    v.codec->time_base = av_inv_q(rate);
    v.codec->framerate = rate;
    v.codec->gop_size = fps < 1 ? 1 : static_cast<int>(2 * fps);
    if (v.format->oformat->flags & AVFMT_GLOBALHEADER)
        v.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    if (std::strcmp(v.kind->encoder, "libvpx-vp9") == 0) {
        av_dict_set(&opts, "lossless", "1", 0);
        av_dict_set(&opts, "row-mt", "1", 0);
        av_dict_set(&opts, "deadline", "realtime", 0);
        av_dict_set(&opts, "cpu-used", "8", 0);
    } else if (std::strcmp(v.kind->encoder, "libx264") == 0) {
        av_dict_set(&opts, "preset", "veryfast", 0);
        av_dict_set(&opts, "crf", "18", 0);
        // The level the stream fits, and x264's buffer held to its limits.
        bool capped = false;
        const h264level* level = levelfor(v.codec->width, v.codec->height, fps, capped);
        av_dict_set(&opts, "level", level->name, 0);
        if (capped) {
            v.codec->rc_max_rate = std::int64_t(level->bitrate) * 1000;
            v.codec->rc_buffer_size = static_cast<int>(level->buffer * 1000);
        }
    } else {
        av_dict_set(&opts, "level", "3", 0); // FFV1 version 3: slices, checksums
        av_dict_set(&opts, "slicecrc", "1", 0);
        // Its slices are coded side by side on every CPU the process may use
        // (lossless: the frames decode the same however many there are).
        // x264 threads by itself; VP9's threads are left as they are (a
        // build that set them crashed).
        v.codec->thread_count = std::min(usablecpus(), 16);
        v.codec->thread_type = FF_THREAD_SLICE;
    }
    tagcolours(v.codec, v.kind->format == AV_PIX_FMT_YUV420P);
    r = avcodec_open2(v.codec, encoder, &opts);
    av_dict_free(&opts);
    if (r < 0) return failed("opening the encoder", r, why);
    r = avcodec_parameters_from_context(v.stream->codecpar, v.codec);
    if (r < 0) return failed("stream", r, why);
    v.stream->time_base = v.codec->time_base;
    v.stream->avg_frame_rate = v.codec->framerate;
    r = avformat_write_header(v.format, nullptr);
    if (r < 0) return failed("writing the header", r, why);
    v.headerdone = true;

    v.frame = av_frame_alloc();
    v.packet = av_packet_alloc();
    if (v.frame == nullptr || v.packet == nullptr) return failed("no memory", 0, why);
    v.frame->format = v.codec->pix_fmt;
    v.frame->width = v.codec->width;
    v.frame->height = v.codec->height;
    r = av_frame_get_buffer(v.frame, 0);
    if (r < 0) return failed("no memory", r, why);
    v.scaler =
        sws_getContext(GRIDWIDTH, GRIDHEIGHT, AV_PIX_FMT_RGB24, v.codec->width, v.codec->height,
                       v.codec->pix_fmt, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (v.scaler == nullptr) return failed("no scaler", 0, why);
    if (v.kind->format == AV_PIX_FMT_YUV420P) {
        // full-range RGB into BT.709 studio-range YUV, as the stream is tagged
        sws_setColorspaceDetails(v.scaler, sws_getCoefficients(SWS_CS_ITU709), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
    // with room for the scaler's vector loads, which may read past a line's end
    v.rgb.resize(GRIDWIDTH * GRIDHEIGHT * 3 + 64);
    v.next = 0;
    return true;
}

bool moduleframe(const unsigned char* screen, const unsigned char* palette, std::string& why) {
    unsigned char colours[256][3];
    showncolours(palette, colours);
    for (int i = 0; i < GRIDWIDTH * GRIDHEIGHT; ++i)
        std::memcpy(&v.rgb[3 * i], colours[screen[i]], 3);
    int r = av_frame_make_writable(v.frame);
    if (r < 0) return failed("no memory", r, why);
    const std::uint8_t* src[1] = {v.rgb.data()};
    const int stride[1] = {GRIDWIDTH * 3};
    sws_scale(v.scaler, src, stride, 0, GRIDHEIGHT, v.frame->data, v.frame->linesize);
    v.frame->pts = v.next++;
    return encode(v.frame, why);
}

bool moduleend(std::string& why) {
    bool ok = encode(nullptr, why);
    if (ok) {
        const int r = av_write_trailer(v.format);
        if (r < 0) ok = failed("writing the end", r, why);
    }
    if (ok && v.io) {
        avio_flush(v.io);
        if (v.io->error < 0) ok = failed("writing", v.io->error, why);
    }
    moduleabandon();
    return ok;
}

void moduleabandon() {
    sws_freeContext(v.scaler);
    av_frame_free(&v.frame);
    av_packet_free(&v.packet);
    avcodec_free_context(&v.codec);
    if (v.io) {
        av_freep(&v.io->buffer);
        avio_context_free(&v.io);
    }
    if (v.format) {
        v.format->pb = nullptr;
        avformat_free_context(v.format);
    }
    v = videostate{};
}

} // namespace

extern "C" const videomodule* chromasweep_video_module() {
    static const videomodule table = {VIDEOMODULEVERSION, modulekind, modulescale,  modulebegin,
                                      moduleframe,        moduleend,  moduleabandon};
    return &table;
}
