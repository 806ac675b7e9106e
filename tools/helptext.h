// One row of a tool's --help: "  --name ARG        help", the help's further
// lines (split at '\n') indented under the first.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

inline void helprow(std::FILE* out, const char* name, const char* arg, const char* help) {
    const std::string left = std::string("--") + name + (arg ? std::string(" ") + arg : "");
    bool first = true;
    while (*help) {
        const char* nl = std::strchr(help, '\n');
        const std::size_t n = nl ? static_cast<std::size_t>(nl - help) : std::strlen(help);
        std::fprintf(out, "  %-18s%.*s\n", first ? left.c_str() : "", static_cast<int>(n), help);
        first = false;
        help += n + (nl ? 1 : 0);
    }
}
