/*
 * Turns one table of option rows into getopt's list, the help text, the checks on numbers and the
 * wording of errors. parseoptions drives it: readoptions loops over getopt, hands each value to
 * the program's callback and returns a code, which parseoptions turns into a plain return, a help
 * or version text, or a refusal. getopt's own messages are off, so optionerror works out the
 * complaint from the element noted before the call. getopt keeps its place in globals (optind,
 * optarg), so two parses must not overlap.
 */
#include "cli/options.h"

#include "cli/quote.h"
#include "cli/version.h"
#include "platform/progname.h"
#include "platform/stdfds.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

std::vector<option> longoptions(const commandline& cl) {
    std::vector<option> longs;
    for (std::size_t i = 0; i < cl.count; ++i) {
        const optionrow& o = cl.rows[i];
        // With a null flag pointer getopt_long returns the id itself. The name is borrowed from
        // the table, which must outlive this list.
        longs.push_back({o.name, o.arg ? required_argument : no_argument, nullptr, o.id});
    }
    longs.push_back({nullptr, 0, nullptr, 0});
    return longs;
}

void helprow(std::FILE* out, const char* name, const char* arg, const char* help) {
    const std::string left = std::string("--") + name + (arg ? std::string(" ") + arg : "");
    bool first = true;
    // A help text "a\nb" gives two rows, the second with a blank left column. An empty text gives
    // no row at all, and a final newline adds none.
    while (*help) {
        const char* nl = std::strchr(help, '\n');
        const std::size_t n = nl ? static_cast<std::size_t>(nl - help) : std::strlen(help);
        std::fprintf(out, "  %-18s%.*s\n", first ? left.c_str() : "", static_cast<int>(n), help);
        first = false;
        help += n + (nl ? 1 : 0);
    }
}

std::string optionerror(int c, const char* parsing, const std::vector<option>& longs,
                        bool longonly) {
    const std::string text = parsing ? parsing : "";
    const bool twodashes = text.rfind("--", 0) == 0;
    // No program here has short options: the first letter of a cluster is
    // what getopt refused.
    if (!twodashes && !longonly && text.size() >= 2)
        return "invalid option -- " + quoted(text.substr(1, 1));
    const std::size_t dashes = twodashes ? 2 : 1; // -name works with getopt_long_only
    const std::size_t eq = text.find('=', dashes);
    // For "--wid=5" dashes is 2 and eq is 5, so the key is "wid".
    const std::string key =
        text.size() <= dashes
            ? std::string()
            : text.substr(dashes, eq == std::string::npos ? std::string::npos : eq - dashes);
    // getopt accepts any unambiguous prefix of a name, so the same prefix search tells which case
    // it met: none, one or several.
    std::vector<const option*> matches;
    for (const option& o : longs)
        if (o.name && std::strncmp(o.name, key.c_str(), key.size()) == 0) {
            if (key == o.name) { // an exact name is never ambiguous
                // Replaces the prefix matches from earlier rows: "--in" means "in" even when
                // "input" stands before it in the table.
                matches.assign(1, &o);
                break;
            }
            matches.push_back(&o);
        }
    // An empty key, as in "--=5", is a prefix of every name and would be reported as ambiguous.
    if (key.empty()) matches.clear();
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
        // One match means the name was fine and its value was not: missing (':'), or given to an
        // option that takes none, as in "--help=1".
        if (c == ':') return "option " + full + " requires an argument";
        if (eq != std::string::npos && matches[0]->has_arg == no_argument)
            return "option " + full + " doesn't allow an argument";
    }
    return "unrecognized option " + quoted(text);
}

namespace {

// The element getopt parses next: the first at or after optind that looks
// like an option (getopt moves the others behind the options), or nullptr
// when there is none or "--" ends the options. (Every option here is long,
// so getopt is never inside a cluster between calls.)
const char* nextelement(int argc, char** argv) {
    // optind is 0 before the first call, when getopt is told to start afresh, but element 0 is the
    // program's name.
    for (int i = optind > 0 ? optind : 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a == nullptr) return nullptr;
        // A lone "-" counts as an operand, not an option.
        if (a[0] != '-' || a[1] == '\0') continue;
        return std::strcmp(a, "--") == 0 ? nullptr : a;
    }
    return nullptr;
}

} // namespace

int readoptions(int argc, char** argv, const commandline& cl, optiontaker take, std::string& why) {
    const std::vector<option> longs = longoptions(cl);
    opterr = 0;
    optind = 0; // from the start, getopt's own state anew
    for (;;) {
        // Must come before the getopt call, which moves optind past the element that an error
        // message has to quote.
        const char* parsing = nextelement(argc, argv);
        // The leading colon makes a missing argument come back as ':' instead of '?', which
        // optionerror relies on.
        const int c = cl.longonly ? getopt_long_only(argc, argv, ":", longs.data(), nullptr)
                                  : getopt_long(argc, argv, ":", longs.data(), nullptr);
        if (c == -1) break;
        // Returned before the row lookup, so take never sees these two ids, though it has already
        // been given the options that stood before them.
        if (c == OPTIONHELP || c == OPTIONVERSION) return c;
        const optionrow* row = nullptr;
        for (std::size_t i = 0; i < cl.count && row == nullptr; ++i)
            if (cl.rows[i].id == c) row = &cl.rows[i];
        // No row has this id, so c is getopt's '?' or ':'. A row must therefore not use either
        // character's code as its id.
        if (row == nullptr) {
            why = optionerror(c, parsing, longs, cl.longonly);
            return 2;
        }
        long number = 0;
        // A row that leaves the range at its default, 0 to -1, skips this check: its text goes to
        // take unread and number stays 0.
        if (row->arg != nullptr && row->min <= row->max &&
            !wholenumber(row->name, optarg, row->min, row->max, number, why))
            return 2;
        if (!take(c, row->arg ? optarg : nullptr, number, why)) return 2;
    }
    // getopt has moved the operands behind the options by now, so anything from optind on is an
    // operand, and none is accepted.
    if (optind < argc) {
        why = "unexpected argument " + quoted(argv[optind]);
        return 2;
    }
    return 0;
}

void parseoptions(int argc, char** argv, const commandline& cl, optiontaker take,
                  void (*refuse)(const std::string&)) {
    std::string why;
    switch (readoptions(argc, argv, cl, take, why)) {
    case 0:
        return;
    case OPTIONHELP:
        std::printf("Usage: %s %s\n%s\n\n", programname(), cl.synopsis, cl.about);
        for (std::size_t i = 0; i < cl.count; ++i)
            helprow(stdout, cl.rows[i].name, cl.rows[i].arg, cl.rows[i].help);
        if (cl.usagetail) cl.usagetail(stdout);
        // Does not return, so control cannot fall into the next case.
        finishstdout(programname());
    case OPTIONVERSION:
        printversion(programname());
    default:
        // As GNU tools do, a pointer to the help below the error.
        refuse(why + "\nTry '" + programname() + " --help' for more information.");
        std::abort(); // (refuse does not return)
    }
}

bool wholenumber(const char* name, const char* text, long min, long max, long& value,
                 std::string& why) {
    const std::size_t n = std::strlen(text);
    // The length limit keeps the text within ten digits before strtol sees it. "007" passes as 7,
    // while "", "+5" and "-1" fail.
    bool digits = n > 0 && n <= 10;
    for (std::size_t k = 0; digits && k < n; ++k) digits = text[k] >= '0' && text[k] <= '9';
    // Written on failure too: value is then -1 or the number that was out of range, so callers
    // must go by the result.
    value = digits ? std::strtol(text, nullptr, 10) : -1;
    if (digits && value >= min && value <= max) return true;
    why = std::string("--") + name + ": " + quoted(text) + " is not a number from " +
          std::to_string(min) + " to " + std::to_string(max);
    return false;
}

void usageerror(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", programname(), why.c_str());
    std::exit(2);
}

void finishstdout(const char* program) {
    // Standard output closed at start holds /dev/null: what went there is lost.
    if (stdfdwasclosed(STDOUT_FILENO)) errno = EBADF;
    // The flush comes before exit because a full disk may show only when the buffer is written;
    // ferror catches writes that failed earlier. For a closed descriptor the flush is skipped,
    // leaving EBADF for the message.
    if (stdfdwasclosed(STDOUT_FILENO) || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
        std::exit(1);
    }
    std::exit(0);
}

void printversion(const char* program) {
    std::printf("%s %s\n"
                "Copyright (C) 2026 The chromasweep authors.\n"
                "License MIT: <https://opensource.org/license/mit>.\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n",
                program, CHROMASWEEP_VERSION);
    finishstdout(program);
}
