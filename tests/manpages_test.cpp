// Every option a program's --help lists is named in its man page, and the
// stop signals the code takes are the ones the texts name.
#include "headless.h"
#include "platform/posix/signals.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <sstream>

namespace {

// The program's --help text, or "" when it did not end with status 0.
std::string helpof(const char* program) {
    std::FILE* p = popen((std::string("'") + program + "' --help").c_str(), "r");
    if (p == nullptr) return "";
    std::string help;
    for (int c; (c = std::fgetc(p)) != EOF;) help += static_cast<char>(c);
    return pclose(p) == 0 ? help : "";
}

struct manpage {
    const char* program;
    const char* page;
    int atleast; // options --help lists, at the least: it was read
};

TEST(manpages, NameEveryOptionOfHelp) {
    const manpage pages[] = {{std::getenv("HEADLESS"), MANPAGE, 11},
                             {SAVER, SAVERMAN, 9},
                             {WINDOWPROGRAM, WINDOWMAN, 2}};
    for (const manpage& m : pages) {
        SCOPED_TRACE(m.page);
        const std::string page = headlesstest::slurp(m.page);
        ASSERT_FALSE(page.empty());
        std::istringstream help(helpof(m.program));
        int options = 0;
        for (std::string line; std::getline(help, line);) {
            if (line.rfind("  --", 0) != 0) continue;
            const std::string name = line.substr(4, line.find(' ', 4) - 4);
            ++options;
            std::string escaped; // as roff writes it: every '-' as "\-"
            for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(page.find("\\-\\-" + escaped), std::string::npos) << "--" << name;
        }
        EXPECT_GE(options, m.atleast) << "the options were read from --help";
    }
}

// "SIGTERM" for SIGTERM, as the texts write it.
std::string signame(int sig) {
    return std::string("SIG") + sigabbrev_np(sig);
}

// The part of text from the line that starts with head to the next line
// that starts with ".SH" (a man page's section), with line ends as spaces.
std::string section(const std::string& text, const std::string& head) {
    const std::size_t at = text.find(head);
    if (at == std::string::npos) return "";
    std::string part = text.substr(at, text.find("\n.SH", at + 1) - at);
    std::replace(part.begin(), part.end(), '\n', ' ');
    return part;
}

TEST(manpages, StopSignalsAreTheCodes) {
    const std::string window = headlesstest::slurp(WINDOWMAN),
                      saver = headlesstest::slurp(SAVERMAN),
                      headless = headlesstest::slurp(MANPAGE);
    const struct {
        const char* what;
        std::string text;
        std::vector<int> signals;
    } rows[] = {
        {"chromasweep(6)", window, {std::begin(WATCHEDSIGNALS), std::end(WATCHEDSIGNALS)}},
        {"chromasweep-saver(6)",
         section(saver, ".SH EXIT"),
         {std::begin(WATCHEDSIGNALS), std::end(WATCHEDSIGNALS)}},
        {"chromasweep-saver --help",
         helpof(SAVER),
         {std::begin(WATCHEDSIGNALS), std::end(WATCHEDSIGNALS)}},
        {"chromasweep-headless(6)",
         section(headless, ".SH SIGNALS"),
         {std::begin(HANDLEDSIGNALS), std::end(HANDLEDSIGNALS)}},
    };
    for (const auto& r : rows) {
        ASSERT_FALSE(r.text.empty()) << r.what;
        for (int sig : r.signals)
            EXPECT_NE(r.text.find(signame(sig)), std::string::npos)
                << r.what << ": " << signame(sig);
    }
    EXPECT_NE(section(headless, ".SH SIGNALS").find("real-time"), std::string::npos);
}

} // namespace
