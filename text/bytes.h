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

// Three bytes at offsets from a place, for mem_flag_blocks: the place passes when
// (place[at[k]] | mask[k]) == want[k] for each k.
struct ByteTriple {
    unsigned at[3];
    unsigned char want[3], mask[3];
};

// Bit k % 64 of flags[k / 64] is set when the 64 places p[64 * k..64 * k + 64) hold
// a byte x, y or z or a place that passes the triple, if there is one (triple
// not null); the bits of the last word past the blocks are clear. Reads
// p[0..64 * blocks + the triple's largest offset).
void mem_flag_blocks(const void *p, int x, int y, int z, const ByteTriple *triple, unsigned blocks,
                     unsigned long long *flags);

// Bit i is set when the place p + i passes the triple, for the 64 places from p.
// Reads p[0..64 + the triple's largest offset).
unsigned long long mem_triple_bits(const void *p, const ByteTriple *triple);
