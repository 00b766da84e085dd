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
