// Where the user keeps pictures, as the XDG user-dirs file says (read as
// xdg-user-dir reads it): text from outside, read by a pure function (a fuzz
// target reads it too).
#include "record/savepicture.h"

#include <sstream>

std::string picturesfolder(const std::string& userdirs, const std::string& home) {
    std::string found;
    std::istringstream lines(userdirs);
    for (std::string line; std::getline(lines, line);) {
        // XDG_PICTURES_DIR="$HOME/Pictures", or an absolute path in quotes
        const std::string key = "XDG_PICTURES_DIR=\"";
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        const std::size_t from = start + key.size(), to = line.find('"', from);
        if (to == std::string::npos) continue;
        std::string value = line.substr(from, to - from);
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty() || home[0] != '/') continue;
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/' || value.find('$') != std::string::npos ||
            value.find('\\') != std::string::npos)
            continue;
        found = value; // the last line that says wins, as xdg-user-dir reads it
    }
    return found;
}
