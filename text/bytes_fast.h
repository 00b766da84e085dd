// bytes_fast.h - the prefixes of the byte helpers on hosted systems: the C library's
// searches. (Internal to bytes.cpp and its test.)
//
// Each prefix looks at a leading part of its input and returns how far it got:
// the place of a hit, or where bytes.cpp's plain loop carries on.
#pragma once

#include <string.h>

#include "bytes.h"

inline unsigned len_prefix(const char *s)
{
    return static_cast<unsigned>(strlen(s));
}

// Copies dst[0..i) and returns i.
inline unsigned copy_prefix(unsigned char *dst, const unsigned char *src, unsigned n)
{
    memcpy(dst, src, n);
    return n;
}

// An i <= n with no b in s[0..i).
inline unsigned find_prefix(const unsigned char *s, unsigned char b, unsigned n)
{
    const void *hit = memchr(s, b, n);
    return hit != nullptr ? static_cast<unsigned>(static_cast<const unsigned char *>(hit) - s) : n;
}

// An m <= n with no b in s[m..n).
inline unsigned find_last_prefix(const unsigned char *s, unsigned char b, unsigned n)
{
#if defined(__GLIBC__)
    const void *hit = memrchr(s, b, n);
    return hit != nullptr ? static_cast<unsigned>(static_cast<const unsigned char *>(hit) - s) + 1
                          : 0;
#else
    (void)s;
    (void)b;
    return n;
#endif
}
