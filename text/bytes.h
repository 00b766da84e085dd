// bytes.h - string and byte helpers for code that cannot use the C library.
#pragma once

unsigned str_len(const char *s);
void mem_copy(void *dst, const void *src, unsigned n);
// The first byte equal to c in p[0..n-1], or nullptr.
const unsigned char *mem_find(const void *p, int c, unsigned n);
// The last byte equal to c in p[0..n-1], or nullptr.
const unsigned char *mem_find_last(const void *p, int c, unsigned n);
// The first byte in p[0..n-1] equal to c or to d, or nullptr.
const unsigned char *mem_find_either(const void *p, int c, int d, unsigned n);

// Two bytes gap apart for mem_find_pair: a byte x passes as the first when
// (x | mask1) == want1, and as the second when (x | mask2) == want2.
struct BytePair {
    unsigned gap;
    unsigned char want1, mask1, want2, mask2;
};

// The first byte in p[0..n-1] that passes as the first of the pair while the
// byte gap behind it, also in p[0..n-1], passes as the second; or nullptr.
const unsigned char *mem_find_pair(const void *p, unsigned n, const BytePair *pair);

// Bits for words of 64 bytes: bit i of c_bits[k] is set when lines[64 * k + i] is
// c, and bit i of pair_bits[k] when firsts[64 * k + i] passes as the first of the
// pair and the byte gap behind it as the second. Reads lines[0..64 * words) and
// firsts[0..64 * words + gap).
void mem_span_bits(const void *lines, int c, const void *firsts, const BytePair *pair,
                   unsigned words, unsigned long long *c_bits, unsigned long long *pair_bits);
