// The tool's side of video: opens the video module (video.cpp, built as
// chromasweep-video.so beside the tool, or installed in its library folder)
// the first time video is asked about, and calls through its table.
#include "record/record.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

const videomodule* module = nullptr;
std::string missing; // why there is no module

// The folder of the running executable.
std::string exefolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, static_cast<std::size_t>(n));
    return p.substr(0, p.rfind('/'));
}

const videomodule* load() {
    static bool tried = false;
    if (tried) return module;
    tried = true;
#ifndef CHROMASWEEP_VIDEO_MODULE
    missing = "this build has no video (FFmpeg's libraries were missing)";
    return nullptr;
#else
    const std::string folder = exefolder();
    for (const std::string& path :
         {folder + "/chromasweep-video.so", folder + "/" CHROMASWEEP_VIDEO_MODULE}) {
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
    missing = "no video module (" + missing + ")";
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

std::string videokind(const std::string& name, bool& needsseek) {
    const videomodule* m = load();
    return m ? m->kind(name, needsseek) : missing;
}

int videodefaultscale(const std::string& name) {
    const videomodule* m = load();
    return m ? m->scale(name) : 1;
}

bool videobegin(outfile& out, double fps, int scale, std::string& why) {
    const videomodule* m = load();
    if (m == nullptr) why = missing;
    return m && m->begin(out, fps, scale, why);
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
