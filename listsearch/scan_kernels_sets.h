// scan_kernels_sets.h - the sets of scan kernels and what they share. (Internal to the
// scan_kernels files and their test.)
#pragma once

#include "scan_kernels.h"

// The plain loops that finish where a vector loop leaves off: the search from
// place from on, the stop bytes from from on, and the flags from block from on
// (from a multiple of 64).
const unsigned char *plain_find_pair_from(const unsigned char *p, unsigned from, unsigned n,
                                          const BytePair *pair);
void plain_span_bits(const unsigned char *lines, const unsigned char *firsts, const BytePair *pair,
                     unsigned words, unsigned long long *lf_bits, unsigned long long *pass_bits,
                     unsigned long long *cr_bits, unsigned long long *colon_bits);
const unsigned char *plain_find_stop_from(const unsigned char *p, unsigned from, unsigned n);
void plain_flag_blocks_from(const unsigned char *p, const ByteTriple *triple, unsigned from,
                            unsigned blocks, unsigned long long *flags);

// Adds the bits of flagged block k to what flagged_bits returns.
inline void add_flagged(FlaggedBlocks *flagged, unsigned k, BlockBits got)
{
    flagged->count++;
    flagged->words |= 1ull << (k / 64);
    flagged->any.stops |= got.stops;
    flagged->any.colons |= got.colons;
    flagged->any.places |= got.places;
}

// The vector sets of x86 processors: 16 bytes at once with SSE2 (which every
// 64-bit one has, and 32-bit ones from the Pentium 4 on), 32 with AVX2.
#if defined(SCAN_X86_VECTORS)
extern const ScanKernels SSE2_SCAN_KERNELS;
extern const ScanKernels AVX2_SCAN_KERNELS;
#endif
