// Every option a program's --help lists is named in its man page.
#include "headless.h"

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

} // namespace
