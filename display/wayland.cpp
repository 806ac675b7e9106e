// The choice between Wayland and X11: a look at the compositor before SDL is
// handed its socket. libwayland-client connects, lists the globals once and
// leaves; nothing is drawn.
#include "display/wayland.h"

#include "cli/quote.h"
#include "platform/progname.h"

#include <wayland-client.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The socket's path, as libwayland-client finds it: WAYLAND_DISPLAY (an
// absolute path, or a name in XDG_RUNTIME_DIR), else wayland-0 there.
std::string socketpath() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') name = "wayland-0";
    if (name[0] == '/') return name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return {};
    return std::string(runtime) + "/" + name;
}

// What the compositor offers that SDL's Wayland driver needs.
struct offered {
    bool seat = false, compositor = false, shell = false;
};

void global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    auto* o = static_cast<offered*>(data);
    if (std::strcmp(interface, "wl_seat") == 0) o->seat = true;
    if (std::strcmp(interface, "wl_compositor") == 0) o->compositor = true;
    if (std::strcmp(interface, "xdg_wm_base") == 0) o->shell = true;
}
void globalgone(void*, wl_registry*, uint32_t) {}
const wl_registry_listener listener = {global, globalgone};

void using11(const std::string& path, const char* why) {
    std::fprintf(stderr, "%s: the Wayland compositor at %s %s; using X11\n", programname(),
                 quoted(path).c_str(), why);
}

} // namespace

bool waylandreachable() {
    const std::string path = socketpath();
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

const char* waylanddriver() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr || !waylandreachable()) return nullptr;
    const std::string path = socketpath();
    wl_display* d = wl_display_connect(path.c_str());
    if (d == nullptr) {
        using11(path, "cannot be connected to");
        return nullptr;
    }
    offered o;
    wl_registry* registry = wl_display_get_registry(d);
    wl_registry_add_listener(registry, &listener, &o);
    const bool answered = wl_display_roundtrip(d) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(d);
    if (!answered) {
        using11(path, "does not answer");
        return nullptr;
    }
    if (!o.seat) {
        using11(path, "offers no seat (no keyboard or pointer)");
        return nullptr;
    }
    if (!o.compositor || !o.shell) {
        using11(path, "offers no xdg-shell windows");
        return nullptr;
    }
    return "wayland";
}
