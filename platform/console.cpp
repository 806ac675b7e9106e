/*
 * Forwards to fputs, which adds no newline and returns EOF on failure.
 */
#include "platform/console.h"

#include <cstdio>

int cputs(const char* text) {
    return std::fputs(text, stdout);
}
