// bytes_fast.h - the prefixes of the byte helpers where memcpy, memchr and strlen
// are fast: the C library's on POSIX, the repeated string instructions of
// platform/dos_strings.cpp on MS-DOS. (Internal to bytes.cpp and its test.)
//
// Each prefix looks at a leading part of its input and returns how far it got:
// the place of a hit, or where bytes.cpp's plain loop carries on.
#pragma once

#if __has_include(<string.h>)
#include <string.h> // memrchr, where the C library has it
#endif

#include "bytes.h"

inline unsigned len_prefix(const char *s)
{
    return static_cast<unsigned>(__builtin_strlen(s));
}

// Copies dst[0..i) and returns i.
inline unsigned copy_prefix(unsigned char *dst, const unsigned char *src, unsigned n)
{
    __builtin_memcpy(dst, src, n);
    return n;
}

// An i <= n with no b in s[0..i).
inline unsigned find_prefix(const unsigned char *s, unsigned char b, unsigned n)
{
    const void *hit = __builtin_memchr(s, b, n);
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
