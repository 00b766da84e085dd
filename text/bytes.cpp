// bytes.cpp - string and byte helpers as plain loops, usable without a C library.
#include "bytes.h"

unsigned str_len(const char *s)
{
    unsigned n = 0;
    while (s[n] != 0)
        n++;
    return n;
}

void mem_copy(void *dst, const void *src, unsigned n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    for (unsigned i = 0; i < n; i++)
        d[i] = s[i];
}

const unsigned char *mem_find(const void *p, int c, unsigned n)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    unsigned char b = static_cast<unsigned char>(c);
    for (unsigned i = 0; i < n; i++)
        if (s[i] == b)
            return s + i;
    return nullptr;
}

const unsigned char *mem_find_last(const void *p, int c, unsigned n)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    unsigned char b = static_cast<unsigned char>(c);
    while (n > 0) {
        n--;
        if (s[n] == b)
            return s + n;
    }
    return nullptr;
}

const unsigned char *mem_find_either(const void *p, int c, int d, unsigned n)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    unsigned char x = static_cast<unsigned char>(c);
    unsigned char y = static_cast<unsigned char>(d);
    for (unsigned i = 0; i < n; i++)
        if (s[i] == x || s[i] == y)
            return s + i;
    return nullptr;
}

const unsigned char *mem_find_pair(const void *p, unsigned n, const BytePair *pair)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    for (unsigned i = 0; i + pair->gap < n; i++)
        if ((s[i] | pair->mask1) == pair->want1 && (s[i + pair->gap] | pair->mask2) == pair->want2)
            return s + i;
    return nullptr;
}

void mem_span_bits(const void *lines, int c, const void *firsts, const BytePair *pair,
                   unsigned words, unsigned long long *c_bits, unsigned long long *pair_bits)
{
    const unsigned char *l = static_cast<const unsigned char *>(lines);
    const unsigned char *f = static_cast<const unsigned char *>(firsts);
    unsigned char b = static_cast<unsigned char>(c);
    for (unsigned k = 0; k < words; k++, l += 64, f += 64) {
        unsigned long long cs = 0;
        unsigned long long ps = 0;
        for (unsigned i = 0; i < 64; i++) {
            if (l[i] == b)
                cs |= 1ull << i;
            if ((f[i] | pair->mask1) == pair->want1 &&
                (f[i + pair->gap] | pair->mask2) == pair->want2)
                ps |= 1ull << i;
        }
        c_bits[k] = cs;
        pair_bits[k] = ps;
    }
}
