// The memory this process may still take before a limit stops it: the
// memory cgroup's (v2: memory.max less memory.current at every level up to
// the root; v1: memory.limit_in_bytes, or the hierarchy's limit in
// memory.stat, less memory.usage_in_bytes), which the kernel enforces by
// killing, and RLIMIT_AS, which counts address space, not resident memory.
// Inline, for the video module too, which has nothing else of the program.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

struct memoryroom {
    long long resident = -1; // bytes left under the cgroup's limit; -1: no limit
    long long address = -1;  // bytes of address space left under RLIMIT_AS; -1: no limit
};

namespace memoryroomdetail {

// The first number in file (-1: none, or "max").
inline long long number(const std::string& file) {
    std::ifstream in(file);
    long long n = -1;
    if (!(in >> n)) return -1;
    return n;
}

// The value of key in a "key value" file such as memory.stat (-1: none).
inline long long keyed(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string k;
    long long n = 0;
    while (in >> k >> n)
        if (k == key) return n;
    return -1;
}

inline void least(long long& room, long long left) {
    if (left < 0) left = 0;
    room = room < 0 ? left : std::min(room, left);
}

// A limit so high that it is none (v1 writes "no limit" as about 2^63).
inline bool limited(long long n) {
    return n > 0 && n < (1LL << 60);
}

} // namespace memoryroomdetail

inline memoryroom roomleft() {
    using namespace memoryroomdetail;
    memoryroom room;
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const std::size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        // (built piece by piece: GCC 12 warns falsely on a literal + a string)
        std::string controllers = ",";
        controllers += line.substr(a + 1, b - a - 1);
        controllers += ',';
        std::string path = line.substr(b + 1);
        if (controllers == ",,") {
            // v2: every level's limit binds.
            for (;;) {
                std::string dir = "/sys/fs/cgroup";
                if (path != "/") dir += path;
                std::ifstream max(dir + "/memory.max");
                std::string m;
                if (max >> m && m != "max") {
                    const long long current = number(dir + "/memory.current");
                    if (current >= 0) least(room.resident, std::stoll(m) - current);
                }
                if (path == "/" || path.empty()) break;
                path = path.substr(0, std::max<std::size_t>(1, path.rfind('/')));
            }
        } else if (controllers.find(",memory,") != std::string::npos) {
            // v1: the group's own folder, or the root of a namespaced view.
            std::string dir = "/sys/fs/cgroup/memory";
            if (path != "/") dir += path;
            if (number(dir + "/memory.usage_in_bytes") < 0) dir = "/sys/fs/cgroup/memory";
            long long limit = number(dir + "/memory.limit_in_bytes");
            const long long hierarchy = keyed(dir + "/memory.stat", "hierarchical_memory_limit");
            if (limited(hierarchy) && (!limited(limit) || hierarchy < limit)) limit = hierarchy;
            const long long usage = number(dir + "/memory.usage_in_bytes");
            if (limited(limit) && usage >= 0) least(room.resident, limit - usage);
        }
    }
    rlimit as{};
    if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) {
        std::ifstream statm("/proc/self/statm");
        long long pages = 0;
        if (statm >> pages)
            least(room.address,
                  static_cast<long long>(as.rlim_cur) - pages * sysconf(_SC_PAGESIZE));
    }
    return room;
}
