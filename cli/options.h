// What the programs' command lines share: each keeps its options in one
// table of rows (a name, an argument or none, an id, a help text, and for a
// number its range); from it come getopt's option list, the --help rows and
// the one parse loop, which checks the numbers, answers --help and
// --version, and words every usage error as GNU's getopt does.
#pragma once

#include <getopt.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The ids of the rows every table ends with.
enum { OPTIONHELP = 0x1000, OPTIONVERSION = 0x1001 };

struct optionrow {
    const char* name;
    const char* arg; // nullptr: takes no value
    int id;
    const char* help;
    long min = 0, max = -1; // a whole number from min to max (when min <= max)
};

// A program's command line: its table, and how it reads options (longonly:
// -name as well as --name, as XScreenSaver's modules do). Messages name the
// program by programname().
struct commandline {
    const optionrow* rows;
    std::size_t count;
    bool longonly;
    const char* synopsis;              // --help: "Usage: PROGRAM SYNOPSIS" ...
    const char* about;                 // ... a line on what it is, the rows ...
    void (*usagetail)(std::FILE* out); // ... and what follows them
};

// Takes one option's value (text, nullptr for an option without one; number
// too, for a row with a range): false, with why, for a value it refuses. It
// neither exits nor touches a file.
using optiontaker = bool (*)(int id, const char* text, long number, std::string& why);

// getopt_long's list for a table, ended by its zero row.
std::vector<option> longoptions(const commandline& cl);

// One row of --help: "  --name ARG        help", the help's further lines
// (split at '\n') indented under the first.
void helprow(std::FILE* out, const char* name, const char* arg, const char* help);

// getopt's own complaint (c is what it returned: ':' or '?', with opterr 0)
// about the command-line element it was parsing, in its wording, with the
// user's text quoted.
std::string optionerror(int c, const char* parsing, const std::vector<option>& longs,
                        bool longonly);

// Reads argv with getopt (from its first element, whatever getopt read
// before): each option in order checked (a row with a range: its number)
// and handed to take. 0 when every element was taken; OPTIONHELP or
// OPTIONVERSION as soon as one of those comes; else 2, with the usage error
// in why. A pure function: it touches nothing but getopt's state and argv's
// order, and never exits.
int readoptions(int argc, char** argv, const commandline& cl, optiontaker take, std::string& why);

// The program's parse: readoptions, then --help (the usage and the rows) or
// --version written and the process ended (finishstdout); a usage error
// handed to refuse (its line, then "Try 'PROGRAM --help' for more
// information."), which must not return.
void parseoptions(int argc, char** argv, const commandline& cl, optiontaker take,
                  void (*refuse)(const std::string& why));

// Ends the program after a usage error: "PROGRAM: why" on standard error,
// status 2 (for a program with nothing of its own to undo first).
[[noreturn]] void usageerror(const std::string& why);

// A whole decimal number from min to max (no sign, at most 10 digits):
// true with value set, else false with why "--NAME: 'TEXT' is not a number
// from MIN to MAX".
bool wholenumber(const char* name, const char* text, long min, long max, long& value,
                 std::string& why);

// Ends after --help or --version: 0, or 1 with a message when standard
// output could not be written, as GNU tools do.
[[noreturn]] void finishstdout(const char* program);

// --version, as GNU tools give it: "PROGRAM VERSION" (the project's), the
// copyright and licence lines; then finishstdout.
[[noreturn]] void printversion(const char* program);
