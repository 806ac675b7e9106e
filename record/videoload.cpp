// The tool's side of video: opens the video module (video.cpp, built as
// chromasweep-video.so beside the tool, or installed in its library folder)
// the first time video is asked about, and calls through its table. The
// module is looked for only where the tool really is (the kernel's name of
// the running executable) or, where that cannot be read, at the absolute
// path it was installed to: never in the current folder.
#include "record/record.h"
#include "record/recording.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace {

const videomodule* module = nullptr;
std::string missing; // why there is no module

#ifdef CHROMASWEEP_VIDEO_MODULE
// The folder of the running executable, as the kernel reports it; "" when
// it cannot be read (no /proc).
std::string exefolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0 || path[0] != '/') return "";
    std::string p(path, static_cast<std::size_t>(n));
    return p.substr(0, p.rfind('/'));
}

// Where to look for the module, absolute paths only.
std::vector<std::string> modulepaths() {
    const std::string folder = exefolder();
    if (folder.empty()) return {CHROMASWEEP_VIDEO_MODULE_PATH};
    return {folder + "/chromasweep-video.so", folder + "/" CHROMASWEEP_VIDEO_MODULE};
}
#endif

const videomodule* load() {
    static bool tried = false;
    if (tried) return module;
    tried = true;
#ifndef CHROMASWEEP_VIDEO_MODULE
    missing = "this build has no video: FFmpeg's development packages were missing when it "
              "was built (scripts/video installs them and builds again)";
    return nullptr;
#else
    for (const std::string& path : modulepaths()) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            if (missing.empty()) missing = dlerror();
            continue;
        }
        using entry = const videomodule* (*)();
        auto get = reinterpret_cast<entry>(dlsym(handle, "chromasweep_video_module"));
        const videomodule* m = get ? get() : nullptr;
        if (m != nullptr && m->version == VIDEOMODULEVERSION) return module = m;
        dlclose(handle);
    }
    missing = "no video module (" + missing +
              (exefolder().empty() ? "; the tool's own folder is unknown without /proc)"
                                   : "; a packaged install needs the chromasweep-video package)");
    return nullptr;
#endif
}

} // namespace

bool videoavailable() {
#ifdef CHROMASWEEP_VIDEO_MODULE
    return true; // built with it; whether it loads is told when it is used
#else
    return false;
#endif
}

std::string videokind(const std::string& name, bool descriptor, bool& needsseek) {
    const videomodule* m = load();
    return m ? m->kind(name, descriptor, needsseek) : missing;
}

int videodefaultscale(const std::string& name, bool descriptor) {
    const videomodule* m = load();
    return m ? m->scale(name, descriptor) : 1;
}

bool videobegin(outfile& out, double fps, int scale, const origin& from, std::string& why) {
    const videomodule* m = load();
    if (m == nullptr) why = missing;
    return m && m->begin(out, fps, scale, origintext(from).c_str(), why);
}

bool videoframe(const unsigned char* screen, const unsigned char* palette, std::string& why) {
    return module && module->frame(screen, palette, why);
}

bool videoend(std::string& why) {
    return !module || module->end(why);
}

void videoabandon() {
    if (module) module->abandon();
}

namespace {

// A video's kind comes from its name (a descriptor's name with none of its
// own: Matroska); one that must seek needs an output that can be sought in.
std::string checkvideo(const outfile& out) {
    bool seeks = false;
    const std::string kind = videokind(out.name, out.descriptorname, seeks);
    if (!kind.empty()) return kind;
    if (seeks && !out.seekable)
        return "this kind must seek in its file and cannot go to a pipe, a device or a file open "
               "for appending";
    return "";
}

int videoscale(const outfile& out) {
    return videodefaultscale(out.name, out.descriptorname);
}

bool videogeneration(long, const unsigned char* screen, const unsigned char* palette,
                     const std::vector<unsigned char>&, std::string& why) {
    return videoframe(screen, palette, why);
}

} // namespace

// --video: the kind by the name, scaled, at --fps.
extern const recordingkind videorecording = {"video",  checkvideo,   nullptr,    videoscale,
                                             true,     false,        videobegin, videogeneration,
                                             videoend, videoabandon, nullptr};
