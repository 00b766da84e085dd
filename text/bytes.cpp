// bytes.cpp - string and byte helpers as plain loops, usable without a C library.
//
// Each helper first lets the platform's prefix (bytes_fast.h or bytes_plain.h,
// named by the build as TOOLS_BYTES_PREFIXES) look at a leading part of its
// input; the prefix returns where a hit is or how far it got, and the loop here
// finishes from there.
#include "bytes.h"

#include TOOLS_BYTES_PREFIXES

// Searches, measures and copies raw bytes, with each plain loop taking over where a platform
// prefix function stopped. A prefix that returns 0 in a forward helper leaves the whole job to the
// loop, so the result must not depend on how far it got. It must never step past a hit, because
// the loop does not look back. The helpers that fill bit masks work in blocks of 64 bytes, with
// the lowest bit standing for the first position or block.
unsigned str_len(const char *s)
{
    unsigned n = len_prefix(s);
    while (s[n] != 0)
        n++;
    return n;
}

void mem_copy(void *dst, const void *src, unsigned n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    for (unsigned i = copy_prefix(d, s, n); i < n; i++)
        d[i] = s[i];
}

const unsigned char *mem_find(const void *p, int c, unsigned n)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    // Only the low byte of c counts, so -1 and 255 search for the same value.
    unsigned char b = static_cast<unsigned char>(c);
    for (unsigned i = find_prefix(s, b, n); i < n; i++)
        if (s[i] == b)
            return s + i;
    return nullptr;
}

const unsigned char *mem_find_last(const void *p, int c, unsigned n)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    unsigned char b = static_cast<unsigned char>(c);
    // Here n becomes the exclusive end of what is still to be searched: a result of 8 makes the
    // loop test s[7] first.
    n = find_last_prefix(s, b, n);
    while (n > 0) {
        n--;
        if (s[n] == b)
            return s + n;
    }
    return nullptr;
}
