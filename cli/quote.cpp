#include "cli/quote.h"

#include <cstdio>
#include <cstring>

std::string quoted(const std::string& name) {
    // Runs of plain text go in '...', runs of escapes in $'...', side by side.
    std::string q;
    bool inquote = false, inescape = false;
    auto plain = [&](const std::string& text) {
        if (inescape) q += '\'';
        if (!inquote) q += '\'';
        inescape = false;
        inquote = true;
        q += text;
    };
    auto escape = [&](const char* e) {
        if (inquote) q += '\'';
        if (!inescape) q += "$'";
        inquote = false;
        inescape = true;
        q += e;
    };
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A UTF-8 sequence of a printable character passes as it is.
        int len = c < 0x80                ? 1
                  : c >= 0xc2 && c < 0xe0 ? 2
                  : c >= 0xe0 && c < 0xf0 ? 3
                  : c >= 0xf0 && c < 0xf5 ? 4
                                          : 0;
        for (int k = 1; k < len; ++k)
            if (i + static_cast<std::size_t>(k) >= name.size() ||
                (static_cast<unsigned char>(name[i + k]) & 0xc0) != 0x80)
                len = 0;
        // Only the shortest form of a character up to U+10FFFF, and no
        // surrogate, is valid UTF-8: each lead byte limits its second byte.
        if (len >= 3) {
            const auto b1 = static_cast<unsigned char>(name[i + 1]);
            if ((c == 0xe0 && b1 < 0xa0) || (c == 0xed && b1 >= 0xa0) || (c == 0xf0 && b1 < 0x90) ||
                (c == 0xf4 && b1 >= 0x90))
                len = 0;
        }
        if (len == 2 && c == 0xc2 && static_cast<unsigned char>(name[i + 1]) < 0xa0) len = 0; // C1
        if (len == 1 && (c < 0x20 || c == 0x7f)) len = 0;
        // Bidirectional controls (U+202A to U+202E, U+2066 to U+2069) would
        // reorder what a terminal shows around them: escaped too.
        if (len == 3 && c == 0xe2) {
            const auto b1 = static_cast<unsigned char>(name[i + 1]);
            const auto b2 = static_cast<unsigned char>(name[i + 2]);
            if ((b1 == 0x80 && b2 >= 0xaa && b2 <= 0xae) ||
                (b1 == 0x81 && b2 >= 0xa6 && b2 <= 0xa9))
                len = 0;
        }
        if (len == 0) {
            static const char named[] = "\a\b\t\n\v\f\r";
            static const char letter[] = "abtnvfr";
            const char* at = c ? std::strchr(named, c) : nullptr;
            char e[8];
            if (at)
                std::snprintf(e, sizeof e, "\\%c", letter[at - named]);
            else
                std::snprintf(e, sizeof e, "\\%03o", c);
            escape(e);
            ++i;
            continue;
        }
        if (c == '\'') {
            if (inescape) {
                q += "\\'";
            } else {
                plain("");
                q += "'\\''";
            }
        } else {
            plain(name.substr(i, static_cast<std::size_t>(len)));
        }
        i += static_cast<std::size_t>(len);
    }
    if (inquote || inescape) q += '\'';
    return q.empty() ? "''" : q;
}
