// Reading back what quoted() writes, as bash reads it: runs of '...' (every
// byte as it is), \' (a quote) and $'...' (backslash escapes: \a \b \t \n
// \v \f \r \\ \' and \NNN in octal), side by side. For the tests and the fuzz target.
#pragma once

#include <string>

// The text the quoted form q stands for; false when q is not such a form.
inline bool unquoted(const std::string& q, std::string& text) {
    text.clear();
    std::size_t i = 0;
    if (q.empty()) return false;
    while (i < q.size()) {
        if (q[i] == '\'') {
            const std::size_t end = q.find('\'', i + 1);
            if (end == std::string::npos) return false;
            text += q.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (q.compare(i, 2, "\\'") == 0) { // a quote between quoted runs
            text += '\'';
            i += 2;
        } else if (q.compare(i, 2, "$'") == 0) {
            i += 2;
            for (;;) {
                if (i >= q.size()) return false;
                const char c = q[i];
                if (c == '\'') {
                    ++i;
                    break;
                }
                if (c != '\\') {
                    text += c;
                    ++i;
                    continue;
                }
                if (i + 1 >= q.size()) return false;
                const char e = q[i + 1];
                static const std::string letters = "abtnvfr\\'";
                static const std::string bytes = "\a\b\t\n\v\f\r\\'";
                const std::size_t at = letters.find(e);
                if (at != std::string::npos) {
                    text += bytes[at];
                    i += 2;
                    continue;
                }
                // \NNN: up to three octal digits (bash reads at most three)
                int value = 0, n = 0;
                while (n < 3 && i + 1 + n < q.size() && q[i + 1 + n] >= '0' && q[i + 1 + n] <= '7')
                    value = value * 8 + (q[i + 1 + n++] - '0');
                if (n == 0) return false;
                text += static_cast<char>(value & 0xff);
                i += 1 + n;
            }
        } else {
            return false;
        }
    }
    return true;
}
