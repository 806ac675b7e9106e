/*
 * Encodes the picture once in memory, then stores those bytes under a free name in the current
 * folder or, failing that, the pictures folder. savepicture drives this: saveinto walks the
 * numbered names, and writenew claims each, its errno deciding between the next name and giving
 * up. Nothing is remembered between calls; the files already there settle the number.
 */
#include "record/savepicture.h"

#include "record/record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Writes bytes into a new file at path (never one that is there): 0, or
// errno (EEXIST when the name is taken). A file cut by an error is removed.
int writenew(const std::string& path, const std::vector<unsigned char>& bytes) {
    // O_EXCL makes the check and the creation one step, so two savers cannot both take a name.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Kept before close and unlink can change errno; a write of 0 bytes sets none, and
            // returning 0 would mean success.
            const int error = n < 0 ? errno : EIO;
            close(fd);
            unlink(path.c_str());
            return error;
        }
        done += static_cast<std::size_t>(n);
    }
    // close may be the first to report a failed write.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(path.c_str());
        return error;
    }
    return 0;
}

// Into folder ("" the current one): the path, or "" with error set.
std::string saveinto(const std::string& folder, const std::string& base,
                     const std::vector<unsigned char>& bytes, int& error) {
    // Seed 7, generation 120 tries chromasweep-7-120.png, then chromasweep-7-120-2.png, up to
    // -1000; after that error is still EEXIST.
    for (int k = 1; k <= 1000; ++k) {
        std::string path = folder;
        if (!path.empty()) path += '/';
        path += base;
        if (k > 1) path += '-' + std::to_string(k);
        path += ".png";
        error = writenew(path, bytes);
        if (error == 0) return path;
        // Only a taken name is worth another number.
        if (error != EEXIST) return "";
    }
    return "";
}

// A file that cannot be opened reads as "", in which picturesfolder finds no folder.
std::string readfile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string savepicture(unsigned seed, long generation, const unsigned char* screen,
                        const unsigned char* palette, std::string& why) {
    std::vector<unsigned char> bytes;
    const origin from{seed, generation, 0};
    if (!encodepng(bytes, screen, palette, &from)) {
        why = "the PNG could not be made";
        return "";
    }
    const std::string base =
        "chromasweep-" + std::to_string(seed) + "-" + std::to_string(generation);
    int error = 0;
    std::string path = saveinto("", base, bytes, error);
    if (!path.empty()) {
        std::vector<char> here(4096);
        // saveinto's path is relative here; if getcwd fails, it is returned as it is.
        return getcwd(here.data(), here.size()) ? std::string(here.data()) + "/" + path : path;
    }
    // Where the current folder cannot be written: the pictures folder.
    const int first = error;
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string h = home ? home : "";
    const std::string dirs = config && config[0] == '/' ? std::string(config) + "/user-dirs.dirs"
                                                        : h + "/.config/user-dirs.dirs";
    std::string pictures = picturesfolder(readfile(dirs), h);
    if (pictures.empty() && !h.empty()) pictures = h + "/Pictures";
    // The folder must exist already: it is never created.
    if (!pictures.empty() && access(pictures.c_str(), W_OK) == 0) {
        path = saveinto(pictures, base, bytes, error);
        if (!path.empty()) return path;
    }
    why = std::string("cannot be saved here (") + std::strerror(first) + ")" +
          (pictures.empty() ? "" : " nor in " + pictures + " (" + std::strerror(error) + ")");
    return "";
}
