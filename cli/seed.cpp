// The seed rule (see seed.h).
#include "cli/seed.h"

#include "cli/options.h"
#include "cli/quote.h"

#include <cstring>

// Turns seed text into a number, leaving the exact rule to wholenumber and folding longer numbers
// digit by digit.
bool seedvalue(const char* text, seedrule rule, long& seed, std::string& why) {
    if (rule == SEEDEXACT) return wholenumber("seed", text, 0, SEEDMAX, seed, why);
    const std::size_t n = std::strlen(text);
    bool ok = n > 0;
    unsigned long low = 0;
    for (std::size_t k = 0; ok && k < n; ++k) {
        ok = text[k] >= '0' && text[k] <= '9';
        // Masking at every digit keeps the value modulo 65536, so no length overflows: "65537"
        // ends as 1.
        low = (low * 10 + static_cast<unsigned long>(text[k] - '0')) & 0xffffu;
    }
    seed = static_cast<long>(low);
    if (!ok) why = "--seed: " + quoted(text) + " is not a whole number";
    return ok;
}
