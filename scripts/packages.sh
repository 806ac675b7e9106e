# What each task needs from Debian, in one place, and the one way to install
# what is missing. Sourced by scripts/run, test, package and web.

# Building and running the program (and the headless tool and saver, which
# the same build makes).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev
                fonts-dejavu-core libx11-dev libpng-dev libgif-dev
                libacl1-dev libattr1-dev libwayland-dev)
# The headless tool's --video (without them it builds without it).
VIDEO_PACKAGES=(libavformat-dev libavcodec-dev libswscale-dev)
# Every test and benchmark: the test libraries, a private X server and its
# tools, the real XScreenSaver, a headless Wayland compositor (sway) with its
# screenshot, key and idle tools, the validators, and what the output tests use.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick strace xscreensaver
               desktop-file-utils appstream libxml2-utils procps acl attr util-linux mandoc groff-base
               fusefat dosfstools libglib2.0-bin bash-completion python3 sway grim wtype swayidle)
# The Windows build (scripts/windows): mingw-w64's 64-bit C and C++
# compilers (POSIX threads) and binutils (windres), NSIS for the installer.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis)
# Its tests: Wine (64-bit only: Debian 12 has no 32-bit Wine), and the
# GoogleTest sources its unit tests build with.
WINE_PACKAGES=(wine64 googletest)
# The fuzz targets: clang, and its runtime libraries (libFuzzer's among them).
FUZZ_PACKAGES=(clang libclang-rt-14-dev cmake ninja-build)
# Making and checking the Debian packages.
PACKAGE_PACKAGES=(dpkg-dev lintian file)
# The web build, and the browser tests.
WEB_PACKAGES=(emscripten binaryen cmake ninja-build)
BROWSER_PACKAGES=(chromium imagemagick)

# install_missing PACKAGE...: installs those not installed yet, with
# apt-get (as root, or through sudo).
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing ${#missing[@]} missing packages and what they need: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # apt's own progress shows: a long install is never silent.
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
