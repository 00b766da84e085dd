// bit_words.h - the lowest and highest bit of a 64-bit word of the scan's bits.
#pragma once

// A 32-bit processor counts the bits of a 64-bit word by a call into the
// compiler's runtime library: in its halves, the count is one instruction. In
// the 32-bit Windows program the calls took 5 % of the time of 'kraus'
// (bench/README.md).
inline unsigned lowest_bit(unsigned long long bits) // bits not 0
{
    if constexpr (sizeof(void *) >= 8) {
        return static_cast<unsigned>(__builtin_ctzll(bits));
    } else {
        unsigned low = static_cast<unsigned>(bits);
        return low != 0
                   ? static_cast<unsigned>(__builtin_ctz(low))
                   : 32 + static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(bits >> 32)));
    }
}

inline unsigned highest_bit(unsigned long long bits) // bits not 0
{
    if constexpr (sizeof(void *) >= 8) {
        return 63 - static_cast<unsigned>(__builtin_clzll(bits));
    } else {
        unsigned high = static_cast<unsigned>(bits >> 32);
        return high != 0 ? 63 - static_cast<unsigned>(__builtin_clz(high))
                         : 31 - static_cast<unsigned>(__builtin_clz(static_cast<unsigned>(bits)));
    }
}
