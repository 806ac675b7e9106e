// The screensaver module's settings: every user setting (all but where it
// draws) is a widget of the settings file, whose defaults are the module's
// own. (Its man page: manpages_test.cpp.)
#include "headless.h"

#include <map>
#include <regex>
#include <sstream>

namespace {

TEST(saversettings, SettingsFileNamesEveryOption) {
    const char* saver = SAVER;
    std::FILE* p = popen((std::string("'") + saver + "' --help").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string help;
    for (int c; (c = std::fgetc(p)) != EOF;) help += static_cast<char>(c);
    ASSERT_EQ(pclose(p), 0);
    const std::string xml = headlesstest::slurp(SAVERXML);
    ASSERT_FALSE(xml.empty());
    // The daemon's own options and the program's get no widget.
    const std::vector<std::string> nowidget = {"window-id", "root", "window", "help", "version"};
    std::istringstream lines(help);
    int options = 0, settings = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        const std::string name = line.substr(4, line.find(' ', 4) - 4);
        ++options;
        if (std::find(nowidget.begin(), nowidget.end(), name) != nowidget.end()) continue;
        ++settings;
        EXPECT_NE(xml.find("arg=\"--" + name + " %\""), std::string::npos)
            << "settings: --" << name;
    }
    EXPECT_GE(options, 9) << "options read from --help";
    EXPECT_EQ(settings, 4);
    // A widget's default is the module's: "(default N" in --help.
    const std::regex widget("arg=\"--([a-z-]+) %\"[^>]*default=\"([0-9]+)\"");
    int defaults = 0;
    for (std::sregex_iterator m(xml.begin(), xml.end(), widget), end; m != end; ++m) {
        const std::string name = (*m)[1], value = (*m)[2];
        const std::size_t at = help.find("  --" + name + " ");
        ASSERT_NE(at, std::string::npos) << name;
        const std::size_t next = help.find("\n  --", at + 1);
        const std::string text = help.substr(at, next - at);
        EXPECT_NE(text.find("default " + value), std::string::npos)
            << "--" << name << ": the settings file's default " << value << ", --help: " << text;
        ++defaults;
    }
    EXPECT_EQ(defaults, 3) << "delay, every and restart have defaults; the seed's is the clock";
}

} // namespace
