// Which display server a window goes to on a desktop that may have both a
// Wayland compositor and an X server (XWayland, or a real one).
#pragma once

// The video driver to ask SDL for: "wayland" where a Wayland compositor can
// be reached and has what SDL's Wayland driver needs (a seat: without one
// SDL crashes setting up its pointer), else nullptr (X11). A compositor that
// is there but will not do is said once on stderr, with "using X11". The
// user's SDL_VIDEODRIVER is theirs: with it set, nullptr and nothing said.
const char* waylanddriver();

// Whether a Wayland compositor can be reached at all: WAYLAND_DISPLAY, or
// wayland-0 in XDG_RUNTIME_DIR, names a socket that is there.
bool waylandreachable();
