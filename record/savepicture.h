// Saving the picture on show as a PNG file, for the explore mode's S: named
// by its run (chromasweep-SEED-GENERATION.png), carrying the same pixels and
// text chunks as the headless tool's --png for that seed and generation, in
// the current folder or, where that cannot be written, the user's pictures
// folder; an existing file is never replaced.
#pragma once

#include <string>

// The pictures folder that an XDG user-dirs file (user-dirs.dirs, its text)
// names for XDG_PICTURES_DIR, with $HOME replaced by home; "" when it names
// none (or only one this reading does not take: a relative one, or one with
// other variables).
std::string picturesfolder(const std::string& userdirs, const std::string& home);

// Writes screen and palette (the grid's size, 768 bytes) as generation
// generation of seed seed: into the current folder, else into the pictures
// folder ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures when it is
// there); the name with -2, -3, ... where one by that name is there
// already. The path written, or "" with why.
std::string savepicture(unsigned seed, long generation, const unsigned char* screen,
                        const unsigned char* palette, std::string& why);
