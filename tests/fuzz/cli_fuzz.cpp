// libFuzzer target for what the programs do with text from outside before
// anything else: quoting names for messages, and reading the command line.
// Each input is tried both ways:
//   - quoted(input) reads back as the input (tests/shellwords.h) and holds
//     no control byte, no bidirectional control and nothing but valid UTF-8;
//   - the input split at its NUL bytes is an argument vector: readoptions()
//     never crashes and answers with one of its results; a usage error is
//     one line that blames an element of the vector, as given.
// It touches no file and never ends the process.
#include "cli/options.h"
#include "cli/quote.h"
#include "shellwords.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

[[noreturn]] void broken(const char* promise, const std::string& detail) {
    std::fprintf(stderr, "broken promise: %s: %s\n", promise, detail.c_str());
    std::abort();
}

// The code points of s when it is valid UTF-8 (shortest forms, no
// surrogates, nothing above U+10FFFF); false otherwise. Written from the
// standard's table, apart from quoted()'s own test of each byte.
bool codepoints(const std::string& s, std::vector<unsigned>& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + static_cast<std::size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) return false;
        unsigned cp = n == 0 ? c : c & (0x3f >> n);
        for (int k = 1; k <= n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xc0) != 0x80) return false;
            cp = cp << 6 | (b & 0x3f);
        }
        static const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        out.push_back(cp);
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

void checkquoted(const std::string& input) {
    const std::string q = quoted(input);
    std::string back;
    if (!unquoted(q, back) || back != input) broken("quoted() reads back as its input", q);
    std::vector<unsigned> cps;
    if (!codepoints(q, cps)) broken("quoted() writes valid UTF-8", q);
    for (unsigned cp : cps)
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || (cp >= 0x202a && cp <= 0x202e) ||
            (cp >= 0x2066 && cp <= 0x2069))
            broken("quoted() writes no control character", q);
}

// A table like the programs': options with and without a value, names that
// share their beginnings, and the two every table has.
const optionrow rows[] = {
    {"seed", "N", 1, "", 0, 65535},
    {"generations", "N", 2, "", 0, 2147483647L},
    {"gif", "FILE", 3, ""},
    {"grid", "FILE", 4, ""},
    {"quiet", nullptr, 5, ""},
    {"q", nullptr, 6, ""},
    {"help", nullptr, OPTIONHELP, ""},
    {"version", nullptr, OPTIONVERSION, ""},
};
const commandline plain = {rows, std::size(rows), false, "", "", nullptr};
const commandline longonly = {rows, std::size(rows), true, "", "", nullptr};

bool take(int id, const char* text, long, std::string& why) {
    if (id == 3 && text[0] == '\0') why = "an empty name"; // as a program refuses a value
    return why.empty();
}

// Whether why is one of getopt's complaints about an element of args as it
// was given (a cluster's first letter; a long option's name it begins).
bool blamesanelement(const std::string& why, const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (why == "unrecognized option " + quoted(a) ||
            why == "unexpected argument " + quoted(a) ||
            why.rfind("option " + quoted(a) + " is ambiguous; possibilities: '--", 0) == 0)
            return true;
        if (a.size() >= 2 && a[0] == '-' && why == "invalid option -- " + quoted(a.substr(1, 1)))
            return true;
        if (a.size() < 2 || a[0] != '-') continue;
        const std::size_t dashes = a[1] == '-' ? 2 : 1;
        const std::string key = a.substr(dashes, a.find('=', dashes) - dashes);
        for (const optionrow& o : rows) {
            const std::string name = o.name;
            if (key.empty() || name.compare(0, key.size(), key) != 0) continue;
            if (why == "option " + quoted("--" + name) + " requires an argument" ||
                why == "option " + quoted("--" + name) + " doesn't allow an argument")
                return true;
        }
    }
    return false;
}

// Whether why is a number check's refusal of a value that args hold (after
// the option's own element, or after its '=').
bool numbererror(const std::string& why, const std::vector<std::string>& args) {
    for (const char* name : {"seed", "generations"}) {
        const std::string head = std::string("--") + name + ": ";
        if (why.rfind(head, 0) != 0) continue;
        for (const std::string& a : args) {
            const std::size_t eq = a.find('=');
            const std::string value = eq == std::string::npos ? a : a.substr(eq + 1);
            for (const std::string& v : {a, value})
                if (why.rfind(head + quoted(v) + " is not a number from ", 0) == 0) return true;
        }
    }
    return false;
}

void checkoptions(const std::string& input) {
    std::vector<std::string> args = {"fuzz"};
    std::string one;
    for (char c : input) {
        if (c == '\0') {
            args.push_back(one);
            one.clear();
        } else {
            one += c;
        }
        if (args.size() > 24) return;
    }
    args.push_back(one);
    for (const commandline* cl : {&plain, &longonly}) {
        std::vector<std::string> copy = args; // getopt reorders the vector
        std::vector<char*> argv;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string why;
        const int r = readoptions(static_cast<int>(args.size()), argv.data(), *cl, take, why);
        if (r != 0 && r != 2 && r != OPTIONHELP && r != OPTIONVERSION)
            broken("readoptions() answers 0, 2, help or version", std::to_string(r));
        if (r != 2) continue;
        if (why.empty() || why.find('\n') != std::string::npos)
            broken("a usage error is one line", why);
        if (why != "an empty name" && !numbererror(why, args) && !blamesanelement(why, args))
            broken("a usage error blames what was given", why);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkquoted(input);
    checkoptions(input);
    return 0;
}
