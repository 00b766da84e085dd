// random.h - unit test helper: a small repeatable generator (xorshift32) for random inputs,
// and bytes drawn from it for the byte searches.
#pragma once

#include <stdint.h>

#include <vector>

// The same seed gives the same inputs on every run; the seed must not be zero.
struct Random {
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    unsigned below(unsigned n) { return next() % n; }
};

// n bytes for the byte searches: drawn mostly from line ends, Ctrl-Z, zero, a colon and
// letters of either case, so that the pairs and the bytes searched for turn up often.
inline std::vector<unsigned char> search_bytes(Random *r, unsigned n)
{
    static const unsigned char few[] = {'\n', '\r', 'a', 'A', 'k', 'K', ':', 0, 26, 0xe9, '{', '['};
    std::vector<unsigned char> out(n);
    for (auto &b : out)
        b = r->below(4) == 0 ? static_cast<unsigned char>(r->next()) : few[r->below(sizeof few)];
    return out;
}
