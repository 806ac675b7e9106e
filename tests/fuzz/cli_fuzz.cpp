// libFuzzer target for what the programs do with text from outside before
// anything else: quoting names for messages, and reading the command line.
// Each input is tried both ways:
//   - quoted(input) reads back as the input (tests/shellwords.h) and holds
//     no control byte, no bidirectional control and nothing but valid UTF-8;
//   - the input split at its NUL bytes is an argument vector, read by each
//     of the three programs' own option tables and takers: readoptions()
//     never crashes; it hands the takers exactly the options and values
//     glibc's getopt_long (getopt_long_only for the saver) returns for the
//     same list, stops where getopt complains with getopt's own words (where
//     the element needs no quoting), and every value a taker accepted is the
//     value held afterwards.
// And each is read as an XDG user-dirs file, for the pictures folder it names.
// It touches no file and never ends the process.
#include "cli/options.h"
#include "cli/quote.h"
#include "fuzzprogram.h"
#include "record/savepicture.h"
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

// The program whose command line is read, and what its taker was handed
// (offered) and took (accepted), in order.
const fuzzprogram* current = nullptr;
std::vector<takencall> offered, accepted;

bool recordingtake(int id, const char* text, long number, std::string& why) {
    offered.push_back({id, text ? text : "", number});
    const bool ok = current->take(id, text, number, why);
    if (ok) accepted.push_back(offered.back());
    return ok;
}

// glibc's own reading of args with the same option list, printing its own
// complaints: the options it returned in order, how it ended (-1, '?', or
// the help or version id), its message, and the first element it left.
struct getoptread {
    std::vector<takencall> seen;
    int end = -1;
    std::string message;
    bool leftover = false; // an element is left after the options
    std::string left;      // that element
};

getoptread readbygetopt(std::vector<std::string> args, const commandline& cl) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());
    const std::vector<option> longs = longoptions(cl);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    std::FILE* saved = stderr;
    stderr = memory;
    opterr = 1;
    optind = 0;
    getoptread r;
    for (;;) {
        const int c = cl.longonly ? getopt_long_only(argc, argv.data(), "", longs.data(), nullptr)
                                  : getopt_long(argc, argv.data(), "", longs.data(), nullptr);
        if (c == -1 || c == '?' || c == OPTIONHELP || c == OPTIONVERSION) {
            r.end = c;
            break;
        }
        r.seen.push_back({c, optarg ? optarg : "", 0});
    }
    if (r.end == -1 && optind < argc) r.leftover = true, r.left = argv[optind];
    stderr = saved;
    std::fclose(memory);
    r.message = buffer ? buffer : "";
    std::free(buffer);
    return r;
}

bool sameoptions(const std::vector<takencall>& a, const std::vector<takencall>& b, std::size_t n) {
    if (a.size() < n || b.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i].id != b[i].id || a[i].text != b[i].text) return false;
    return true;
}

// Whether text is plain printable ASCII with no single quote: quoted there
// as getopt quotes it.
bool plain(const std::string& text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7e || c == '\'') return false;
    return true;
}

// One program's reading of args against glibc's.
void checkprogram(const fuzzprogram& p, const std::vector<std::string>& args) {
    const commandline cl = {p.rows, p.count, p.longonly, "", "", nullptr};
    current = &p;
    p.reset();
    offered.clear();
    accepted.clear();
    std::vector<std::string> copy = args; // getopt reorders the vector
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string why;
    const int r = readoptions(static_cast<int>(args.size()), argv.data(), cl, recordingtake, why);
    const getoptread ref = readbygetopt(args, cl);
    const std::string who = std::string(p.name) + ": ";
    if (r != 0 && r != 2 && r != OPTIONHELP && r != OPTIONVERSION)
        broken("readoptions() answers 0, 2, help or version", who + std::to_string(r));
    if (r != 2) {
        // Every option getopt returns, with its value, reached the taker.
        if (ref.end != (r == 0 ? -1 : r) || ref.seen.size() != offered.size() ||
            !sameoptions(ref.seen, offered, offered.size()) || (r == 0 && ref.leftover))
            broken("the program reads what getopt reads", who + why);
        if (r == 0) {
            const std::string wrong = p.held(accepted);
            if (!wrong.empty()) broken("an accepted value is the value given", who + wrong);
        }
        return;
    }
    if (why.empty() || why.find('\n') != std::string::npos)
        broken("a usage error is one line", who + why);
    if (offered.size() > accepted.size()) {
        // The taker refused the last value it was handed, which getopt gave.
        if (!sameoptions(ref.seen, offered, offered.size()))
            broken("a refused value is one getopt gave", who + why);
        return;
    }
    if (ref.seen.size() > offered.size()) {
        // A number refused before the taker: the option getopt gave next.
        const takencall& next = ref.seen[offered.size()];
        const optionrow* row = nullptr;
        for (std::size_t i = 0; i < p.count; ++i)
            if (p.rows[i].id == next.id) row = &p.rows[i];
        if (!sameoptions(ref.seen, offered, offered.size()) || row == nullptr ||
            why != std::string("--") + row->name + ": " + quoted(next.text) +
                       " is not a number from " + std::to_string(row->min) + " to " +
                       std::to_string(row->max))
            broken("a refused number is the value getopt gave", who + why);
        return;
    }
    if (!sameoptions(ref.seen, offered, offered.size()))
        broken("the options before an error are getopt's", who + why);
    if (ref.end == '?') {
        // getopt's own complaint, in its words ("fuzz: ..." on its line).
        const std::string said = ref.message.substr(0, ref.message.find('\n'));
        const std::string head = args[0] + ": ";
        if (said.rfind(head, 0) != 0) broken("getopt complains", who + ref.message);
        const std::string words = said.substr(head.size());
        if (why != words && plain(words))
            broken("a usage error is getopt's, in its words", who + why + " | " + words);
        return;
    }
    if (!ref.leftover || why != "unexpected argument " + quoted(ref.left))
        broken("an element after the options is blamed", who + why);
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
    for (const fuzzprogram* p : {&windowprogram, &headlessprogram, &saverprogram})
        checkprogram(*p, args);
}

} // namespace

// The input as a user-dirs file: the pictures folder it names is absolute,
// holds no variable left unread, and is the last XDG_PICTURES_DIR line's.
void checkuserdirs(const std::string& input) {
    const std::string folder = picturesfolder(input, "/home/u");
    if (folder.empty()) return;
    if (folder[0] != '/') broken("an absolute pictures folder", folder);
    if (folder.find('$') != std::string::npos) broken("no variable left", folder);
    if (folder.find('\n') != std::string::npos || folder.find('"') != std::string::npos)
        broken("one quoted value", folder);
    if (input.find("XDG_PICTURES_DIR=\"") == std::string::npos) broken("named by its key", folder);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkquoted(input);
    checkoptions(input);
    checkuserdirs(input);
    return 0;
}
