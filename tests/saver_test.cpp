// The screensaver module's settings: every user setting (all but where it
// draws) is a widget of the settings file, whose defaults are the module's
// own. (Its man page: manpages_test.cpp.)
#include "headless.h"
#include "saver/commandline.h"

// GCC 12 warns falsely (-Wmaybe-uninitialized) inside <regex>'s own
// std::function members for every pattern built here: off for this file only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

#include <map>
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
    // The daemon's own options, the program's, XScreenSaver's common ones
    // that mean nothing here, and --fps's opposite get no widget.
    const std::vector<std::string> nowidget = {"window-id", "root",      "window", "help",
                                               "version",   "display",   "no-fps", "mono",
                                               "install",   "noinstall", "pair",   "visual"};
    std::istringstream lines(help);
    int options = 0, settings = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        const std::string name = line.substr(4, line.find(' ', 4) - 4);
        ++options;
        if (std::find(nowidget.begin(), nowidget.end(), name) != nowidget.end()) continue;
        ++settings;
        EXPECT_TRUE(xml.find("arg=\"--" + name + " %\"") != std::string::npos ||
                    xml.find("arg-set=\"--" + name + " ") != std::string::npos ||
                    xml.find("arg-set=\"--" + name + "\"") != std::string::npos)
            << "settings: --" << name;
    }
    EXPECT_GE(options, 9) << "options read from --help";
    EXPECT_EQ(settings, 5);
    // A widget's default is the module's: "(default N" in --help.
    int defaults = 0;
    for (std::size_t pos = xml.find("arg=\"--"); pos != std::string::npos;
         pos = xml.find("arg=\"--", pos + 1)) {
        const std::size_t close = xml.find('>', pos);
        const std::string tag = xml.substr(pos, close - pos);
        const std::size_t space = tag.find(" %\"");
        const std::size_t def = tag.find("default=\"");
        if (space == std::string::npos || def == std::string::npos) continue;
        const std::string name = tag.substr(7, space - 7);
        const std::string value = tag.substr(def + 9, tag.find('"', def + 9) - def - 9);
        const std::size_t at = help.find("  --" + name + " ");
        ASSERT_NE(at, std::string::npos) << name;
        const std::size_t next = help.find("\n  --", at + 1);
        const std::string text = help.substr(at, next - at);
        EXPECT_NE(text.find("default " + value), std::string::npos)
            << "--" << name << ": the settings file's default " << value << ", --help: " << text;
        ++defaults;
    }
    EXPECT_EQ(defaults, 2) << "delay and every have defaults; the seed's is the clock";
    // A choice's default is the option that sets nothing: its label names
    // the module's own default.
    const std::size_t restart = help.find("  --restart ");
    ASSERT_NE(restart, std::string::npos);
    const std::regex quiet("<option id=\"restart-([0-9]+)\" _label=\"[^\"]*\"/>");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(xml, m, quiet)) << "the restart choice has a default";
    EXPECT_NE(help.find("default " + m[1].str(), restart), std::string::npos) << m[1];
}

// The saver's defaults are written once (saver/commandline.h): its --help
// and its man page give those numbers (and the settings file, above, its
// --help's), and its pacing is the calm showing's.
TEST(saversettings, DefaultsAreTheOnesTheCodeHas) {
    std::FILE* p = popen((std::string("'") + SAVER + "' --help").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string help;
    for (int c; (c = std::fgetc(p)) != EOF;) help += static_cast<char>(c);
    ASSERT_EQ(pclose(p), 0);
    std::string man = headlesstest::slurp(SAVERMAN);
    std::replace(man.begin(), man.end(), '\n', ' ');
    const struct {
        const char* option;
        long value;
    } rows[] = {{"delay", SAVERDELAY}, {"every", SAVEREVERY}, {"restart", SAVERRESTART}};
    for (const auto& r : rows) {
        const std::size_t at = help.find("  --" + std::string(r.option) + " ");
        ASSERT_NE(at, std::string::npos) << r.option;
        const std::string text = help.substr(at, help.find("\n  --", at + 1) - at);
        EXPECT_NE(text.find("default " + std::to_string(r.value)), std::string::npos)
            << "--" << r.option << ": " << text;
        const std::size_t entry = man.find("\\-\\-" + std::string(r.option) + " \"");
        ASSERT_NE(entry, std::string::npos) << r.option;
        const std::string item = man.substr(entry, man.find(".TP", entry) - entry);
        EXPECT_NE(item.find("default " + std::to_string(r.value)), std::string::npos)
            << "the man page's --" << r.option << ": " << item;
    }
    EXPECT_EQ(SAVEREVERY, CALMEVERY);
    EXPECT_EQ(SAVERDELAY * 1000, std::chrono::nanoseconds(CALMPERIOD).count());
}

// The settings dialog can only give values the saver takes: a spin button
// steps by a hundredth of its range (so it spans at most 100 values, each of
// which it can reach), a slider gives anything between its ends, a choice
// its options. Every one of them is run: without a display the saver ends
// with 1 ("no display") after reading its options, with 2 when it refuses one.
TEST(saversettings, EverySettingTheDialogCanGiveIsTaken) {
    const std::string xml = headlesstest::slurp(SAVERXML);
    ASSERT_FALSE(xml.empty());
    std::vector<std::string> args;
    const std::regex number("<number[^>]*type=\"([a-z]+)\"[^>]*arg=\"([^\"%]*)%\"[^>]*"
                            "low=\"([0-9]+)\"[^>]*high=\"([0-9]+)\"[^>]*default=\"([0-9]+)\"");
    int widgets = 0;
    for (std::sregex_iterator m(xml.begin(), xml.end(), number), end; m != end; ++m, ++widgets) {
        const std::string type = (*m)[1], arg = (*m)[2];
        const long low = std::stol((*m)[3]), high = std::stol((*m)[4]);
        for (const std::string& v : {(*m)[3].str(), (*m)[4].str(), (*m)[5].str()})
            args.push_back(arg + v);
        if (type == "spinbutton") {
            EXPECT_LE(high - low + 1, 100) << arg << ": a spin button this wide skips values";
            for (long v = low; v <= high; ++v) args.push_back(arg + std::to_string(v));
        }
    }
    EXPECT_EQ(widgets, 2) << "the delay slider and the every spin button";
    const std::regex choice("arg-set=\"([^\"]*)\"");
    int choices = 0;
    for (std::sregex_iterator m(xml.begin(), xml.end(), choice), end; m != end; ++m, ++choices)
        args.push_back((*m)[1]);
    EXPECT_GE(choices, 4);
    // The seed is a free text field: any whole number typed there is taken
    // (its low 16 bits), however long.
    const std::regex text("<string[^>]*arg=\"([^\"%]*)%\"");
    int fields = 0;
    for (std::sregex_iterator m(xml.begin(), xml.end(), text), end; m != end; ++m, ++fields)
        for (const char* v : {"0", "65535", "65536", "99999", "123456789012345678901234567890"})
            args.push_back((*m)[1].str() + v);
    EXPECT_EQ(fields, 1) << "the seed field";
    for (const std::string& a : args) {
        const std::string cmd = "env -u DISPLAY -u XSCREENSAVER_WINDOW '" + std::string(SAVER) +
                                "' --root " + a + " 2>/dev/null";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << a << ": refused";
    }
}

} // namespace
