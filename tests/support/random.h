// random.h - unit test helper: a small repeatable generator (xorshift32) for random inputs.
#pragma once

#include <stdint.h>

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
