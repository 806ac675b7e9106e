// What the tools' command lines share: each tool keeps its options in one
// table of rows with a name, an argument (nullptr: none), an id and a help
// text; from it come getopt's option list and the --help rows.
#pragma once

#include <getopt.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// getopt_long's list for a table of rows, ended by its zero row.
template <class Row, std::size_t N> std::vector<option> longoptions(const Row (&table)[N]) {
    std::vector<option> longs;
    for (const Row& o : table)
        longs.push_back({o.name, o.arg ? required_argument : no_argument, nullptr, o.id});
    longs.push_back({nullptr, 0, nullptr, 0});
    return longs;
}

// One row of --help: "  --name ARG        help", the help's further lines
// (split at '\n') indented under the first.
void helprow(std::FILE* out, const char* name, const char* arg, const char* help);

// getopt's own complaint about the option at argv[optind - 1] (c is what
// getopt returned: ':' or '?', with opterr 0), in its wording, with the
// user's text quoted.
std::string optionerror(int c, char** argv, const std::vector<option>& longs);

// Ends after --help or --version: 0, or 1 with a message when standard
// output could not be written, as GNU tools do.
[[noreturn]] void finishstdout(const char* program);

// --version: "PROGRAM VERSION" (the project's), then finishstdout.
[[noreturn]] void printversion(const char* program);
