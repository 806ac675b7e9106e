#include "cli/options.h"

#include "cli/quote.h"
#include "cli/version.h"
#include "platform/stdfds.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

void helprow(std::FILE* out, const char* name, const char* arg, const char* help) {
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

std::string optionerror(int c, char** argv, const std::vector<option>& longs) {
    const std::string text = argv[optind - 1];
    // A short option is a character; a long option's optopt is its id (or 0).
    if (text.rfind("--", 0) != 0 && optopt >= 0x20)
        return "invalid option -- " + quoted(std::string(1, char(optopt)));
    const std::size_t dashes =
        text.rfind("--", 0) == 0 ? 2 : 1; // -name works with getopt_long_only
    const std::size_t eq = text.find('=');
    const std::string key =
        text.substr(dashes, eq == std::string::npos ? std::string::npos : eq - dashes);
    std::vector<const option*> matches;
    for (const option& o : longs)
        if (o.name && std::strncmp(o.name, key.c_str(), key.size()) == 0) {
            if (key == o.name) { // an exact name is never ambiguous
                matches.assign(1, &o);
                break;
            }
            matches.push_back(&o);
        }
    if (matches.size() > 1) {
        std::string all;
        for (const option* o : matches) {
            all += ' ';
            all += quoted(std::string("--") + o->name);
        }
        return "option " + quoted(text) + " is ambiguous; possibilities:" + all;
    }
    if (matches.size() == 1) {
        const std::string full = quoted(std::string("--") + matches[0]->name);
        if (c == ':') return "option " + full + " requires an argument";
        if (eq != std::string::npos && matches[0]->has_arg == no_argument)
            return "option " + full + " doesn't allow an argument";
    }
    return "unrecognized option " + quoted(text);
}

void finishstdout(const char* program) {
    // Standard output closed at start holds /dev/null: what went there is lost.
    if (stdfdwasclosed(STDOUT_FILENO)) errno = EBADF;
    if (stdfdwasclosed(STDOUT_FILENO) || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
        std::exit(1);
    }
    std::exit(0);
}

void printversion(const char* program) {
    std::printf("%s %s\n", program, CHROMASWEEP_VERSION);
    finishstdout(program);
}
