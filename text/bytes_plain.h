// bytes_plain.h - no prefixes for the byte helpers: bytes.cpp's plain loops do all the work.
// (Internal to bytes.cpp; for the platforms without vector loops or a C library.)
#pragma once

#include "bytes.h"

inline unsigned len_prefix(const char *)
{
    return 0;
}

inline unsigned copy_prefix(unsigned char *, const unsigned char *, unsigned)
{
    return 0;
}

inline unsigned find_prefix(const unsigned char *, unsigned char, unsigned)
{
    return 0;
}

inline unsigned find_last_prefix(const unsigned char *, unsigned char, unsigned n)
{
    return n;
}

inline unsigned either_prefix(const unsigned char *, unsigned char, unsigned char, unsigned)
{
    return 0;
}

inline unsigned pair_prefix(const unsigned char *, unsigned, const BytePair *)
{
    return 0;
}

inline unsigned span_prefix(const unsigned char *, unsigned char, const unsigned char *,
                            const BytePair *, unsigned, unsigned long long *, unsigned long long *)
{
    return 0;
}

inline unsigned flag_prefix(const unsigned char *, int, int, int, const ByteTriple *, unsigned,
                            unsigned long long *)
{
    return 0;
}

inline unsigned triple_prefix(const unsigned char *, const ByteTriple *, unsigned long long *)
{
    return 0;
}
