// scan_kernels.h - the block scan's loops over the list's bytes, one set per instruction set.
//
// The scan (block_scan.cpp) is written once; what it does with every byte of
// the list is one of these four kernels, called through the set that
// choose_scan_kernels picks for the processor. The plain loops are the set every
// processor runs and the reference the others are tested against.
#pragma once

// Two bytes gap apart for find_pair: a byte x passes as the first when
// (x | mask1) == want1, and as the second when (x | mask2) == want2.
struct BytePair {
    unsigned gap;
    unsigned char want1, mask1, want2, mask2;
};

// Three bytes at offsets from a place, for flag_blocks and flagged_bits: the
// place passes when (place[at[k]] | mask[k]) == want[k] for each k.
// flag_blocks takes one whose first offset is 0.
struct ByteTriple {
    unsigned at[3];
    unsigned char want[3], mask[3];
};

// The bytes of one flagged block that the searches look for, a bit for each
// (flagged_bits below).
struct BlockBits {
    unsigned long long stops; // zero bytes and Ctrl-Zs
    unsigned long long colons;
    unsigned long long places; // places that pass the triple
};

struct FlaggedBlocks {
    unsigned count;
    unsigned long long words; // bit w set where a block of flags[w] is flagged
    BlockBits any;            // the bits of all of them, or'ed
};

struct ScanKernels {
    const char *name; // for the tests' messages

    // The first byte in p[0..n) that passes as the first of the pair while the
    // byte gap behind it, also in p[0..n), passes as the second; or nullptr.
    const unsigned char *(*find_pair)(const unsigned char *p, unsigned n, const BytePair *pair);

    // Bits for words of 64 bytes: bit i of lf_bits[k] is set when lines[64 * k + i]
    // is an LF, and of pass_bits[k] when firsts[64 * k + i] passes as the first
    // of the pair and the byte gap behind it as the second; where cr_bits is not
    // nullptr, of cr_bits[k] when the byte of lines is a CR and of colon_bits[k]
    // when it is a colon. Reads lines[0..64 * words) and firsts[0..64 * words + gap).
    void (*span_bits)(const unsigned char *lines, const unsigned char *firsts, const BytePair *pair,
                      unsigned words, unsigned long long *lf_bits, unsigned long long *pass_bits,
                      unsigned long long *cr_bits, unsigned long long *colon_bits);

    // Bit k % 64 of flags[k / 64] is set when the 64 places p[64 * k..64 * k + 64)
    // hold a zero byte, a colon or a Ctrl-Z, or a place that passes the triple,
    // whose at[0] is 0; the bits of the last word past the blocks are clear. Reads p[0..64 * blocks + the triple's largest offset).
    // The colon and Ctrl-Z (58 and 26) differ in bit 5 alone, so that one compare
    // of each byte with bit 5 set finds both, and the triple's first byte is
    // tested on that same byte.
    void (*flag_blocks)(const unsigned char *p, const ByteTriple *triple, unsigned blocks,
                        unsigned long long *flags);

    // What the searches take from the few blocks the pass flagged, worked out
    // for each of them at once while the chunk is in the cache. For each block k
    // below blocks whose bit is set in flags, with b = from + 64 * k: bit i of
    // bits[k].stops is set when p[b + i] is a zero byte or a Ctrl-Z, of
    // bits[k].colons when it is a colon, and of bits[k].places when the place
    // p + base + i passes the triple, where base is b - back, or 0 where b < back.
    // The entries of blocks not flagged are left as they are. Reads p[b..b + 64)
    // and p[base..base + 64 + the triple's largest offset). Returns how many
    // blocks were flagged, which words of flags hold them (blocks at most
    // 64 * 64) and their bits or'ed.
    FlaggedBlocks (*flagged_bits)(const unsigned char *p, unsigned from, unsigned back,
                                  const ByteTriple *triple, const unsigned long long *flags,
                                  unsigned blocks, BlockBits *bits);

    // The first zero byte or Ctrl-Z in p[0..n), or nullptr.
    const unsigned char *(*find_stop)(const unsigned char *p, unsigned n);
};

// The plain loops: every processor runs them.
extern const ScanKernels PLAIN_SCAN_KERNELS;

// The fastest set the processor running the program has the instructions for.
const ScanKernels *choose_scan_kernels();

// Every set the processor can run, the plain loops first: puts up to max of
// them into sets and returns how many it put (for the tests).
unsigned usable_scan_kernels(const ScanKernels **sets, unsigned max);
