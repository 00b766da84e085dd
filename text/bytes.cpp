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

const unsigned char *mem_find_either(const void *p, int c, int d, unsigned n)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    unsigned char x = static_cast<unsigned char>(c);
    unsigned char y = static_cast<unsigned char>(d);
    for (unsigned i = either_prefix(s, x, y, n); i < n; i++)
        if (s[i] == x || s[i] == y)
            return s + i;
    return nullptr;
}

const unsigned char *mem_find_pair(const void *p, unsigned n, const BytePair *pair)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    // Keeps the unsigned subtraction below from wrapping; a range this short has no room for both
    // bytes.
    if (n <= pair->gap)
        return nullptr;
    unsigned last = n - pair->gap; // first-byte positions are 0 .. last - 1
    // The mask sets bits that should not matter: with mask 0x20 and want 0x61, both 0x41 and 0x61
    // match. A want lacking a bit of its mask can never match. With n 10 and gap 3, i stops at 6
    // and the second byte at s[9].
    for (unsigned i = pair_prefix(s, last, pair); i < last; i++)
        if ((s[i] | pair->mask1) == pair->want1 && (s[i + pair->gap] | pair->mask2) == pair->want2)
            return s + i;
    return nullptr;
}

// Fills one word per 64 positions in each result: position 70 is bit 6 of word 1. The two inputs
// are scanned separately at equal positions. Pairs starting near the end read on, so firsts must
// be readable for gap bytes beyond its 64 * words.
void mem_span_bits(const void *lines, int c, const void *firsts, const BytePair *pair,
                   unsigned words, unsigned long long *c_bits, unsigned long long *pair_bits)
{
    const unsigned char *l = static_cast<const unsigned char *>(lines);
    const unsigned char *f = static_cast<const unsigned char *>(firsts);
    unsigned char b = static_cast<unsigned char>(c);
    for (unsigned k = span_prefix(l, b, f, pair, words, c_bits, pair_bits); k < words; k++) {
        const unsigned char *lk = l + 64 * k;
        const unsigned char *fk = f + 64 * k;
        unsigned long long cs = 0;
        unsigned long long ps = 0;
        for (unsigned i = 0; i < 64; i++) {
            if (lk[i] == b)
                cs |= 1ull << i;
            if ((fk[i] | pair->mask1) == pair->want1 &&
                (fk[i + pair->gap] | pair->mask2) == pair->want2)
                ps |= 1ull << i;
        }
        c_bits[k] = cs;
        pair_bits[k] = ps;
    }
}

namespace {

// Each offset counts from place, so a test can read outside the block that place lies in.
bool triple_passes(const unsigned char *place, const ByteTriple *t)
{
    return (place[t->at[0]] | t->mask[0]) == t->want[0] &&
           (place[t->at[1]] | t->mask[1]) == t->want[1] &&
           (place[t->at[2]] | t->mask[2]) == t->want[2];
}

} // namespace

// Sets one bit per block that holds x, y, z or the start of a passing triple; triple may be null.
// 130 blocks need three words in flags.
void mem_flag_blocks(const void *p, int x, int y, int z, const ByteTriple *triple, unsigned blocks,
                     unsigned long long *flags)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    const ByteTriple *t = triple;
    unsigned char bx = static_cast<unsigned char>(x);
    unsigned char by = static_cast<unsigned char>(y);
    unsigned char bz = static_cast<unsigned char>(z);
    for (unsigned k = flag_prefix(s, x, y, z, t, blocks, flags); k < blocks; k++) {
        // A word is cleared when its first block is reached. If the prefix stops inside a word,
        // say at block 70, the loop keeps the bits of blocks 64 to 69, so the prefix must have set
        // up that word itself.
        if (k % 64 == 0)
            flags[k / 64] = 0;
        for (const unsigned char *b = s + 64 * k; b < s + 64 * k + 64; b++)
            if (*b == bx || *b == by || *b == bz || (t != nullptr && triple_passes(b, t))) {
                flags[k / 64] |= 1ull << (k % 64);
                // One hit settles the block, so the rest of it is not read.
                break;
            }
    }
}

unsigned long long mem_triple_bits(const void *p, const ByteTriple *triple)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    const ByteTriple *t = triple;
    unsigned long long bits = 0;
    // The prefix leaves its findings in bits and the loop only adds to them, from position i up to
    // 63.
    for (unsigned i = triple_prefix(s, t, &bits); i < 64; i++)
        if (triple_passes(s + i, t))
            bits |= 1ull << i;
    return bits;
}
