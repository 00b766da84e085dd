// scan_kernels_plain.cpp - the block scan's kernels as plain loops, for every processor.
#include "scan_kernels_sets.h"

namespace {

// The mask is or'ed into the byte and not into the wanted value, so want1 must already hold the
// bits of mask1 or no byte passes. With mask1 0x20 and want1 'k' (0x6b), 'K' (0x4b) passes too.
// The second byte is read only once the first has passed.
bool pair_passes(const unsigned char *place, const BytePair *pair)
{
    return (place[0] | pair->mask1) == pair->want1 &&
           (place[pair->gap] | pair->mask2) == pair->want2;
}

bool triple_passes(const unsigned char *place, const ByteTriple *t)
{
    return (place[t->at[0]] | t->mask[0]) == t->want[0] &&
           (place[t->at[1]] | t->mask[1]) == t->want[1] &&
           (place[t->at[2]] | t->mask[2]) == t->want[2];
}

void plain_flag_blocks(const unsigned char *p, const ByteTriple *triple, unsigned blocks,
                       unsigned long long *flags)
{
    plain_flag_blocks_from(p, triple, 0, blocks, flags);
}

FlaggedBlocks plain_flagged_bits(const unsigned char *p, unsigned from, unsigned back,
                                 const ByteTriple *triple, const unsigned long long *flags,
                                 unsigned blocks, BlockBits *bits)
{
    FlaggedBlocks flagged = {0, 0, {0, 0, 0}};
    for (unsigned k = 0; k < blocks; k++) {
        if ((flags[k / 64] >> (k % 64) & 1) == 0)
            continue;
        unsigned b = from + 64 * k;
        // The comparison keeps b - back from wrapping below zero: with from 10 and back 70, block
        // 0 (b = 10) tests places from p itself, block 1 (b = 74) from p + 4.
        const unsigned char *base = p + (b >= back ? b - back : 0);
        BlockBits got = {0, 0, 0};
        for (unsigned i = 0; i < 64; i++) {
            unsigned char c = p[b + i];
            // The cast comes before the shift, as the comparison would otherwise be shifted as an
            // int while i runs to 63.
            got.stops |= static_cast<unsigned long long>(c == 0 || c == 26) << i;
            got.colons |= static_cast<unsigned long long>(c == ':') << i;
            got.places |= static_cast<unsigned long long>(triple_passes(base + i, triple)) << i;
        }
        bits[k] = got;
        add_flagged(&flagged, k, got);
    }
    return flagged;
}

} // namespace

const unsigned char *plain_find_pair_from(const unsigned char *p, unsigned from, unsigned n,
                                          const BytePair *pair)
{
    // Without this return n - pair->gap would wrap round for a gap above n, and the loop would run
    // past the bytes. With n 10 and gap 3 the last place tried is 6, whose second byte is p[9].
    if (n <= pair->gap)
        return nullptr;
    for (unsigned i = from; i < n - pair->gap; i++)
        if (pair_passes(p + i, pair))
            return p + i;
    return nullptr;
}

void plain_span_bits(const unsigned char *lines, const unsigned char *firsts, const BytePair *pair,
                     unsigned words, unsigned long long *lf_bits, unsigned long long *pass_bits,
                     unsigned long long *cr_bits, unsigned long long *colon_bits)
{
    for (unsigned k = 0; k < words; k++) {
        const unsigned char *lk = lines + 64 * k;
        const unsigned char *fk = firsts + 64 * k;
        unsigned long long lfs = 0, passes = 0, crs = 0, colons = 0;
        for (unsigned i = 0; i < 64; i++) {
            lfs |= static_cast<unsigned long long>(lk[i] == '\n') << i;
            crs |= static_cast<unsigned long long>(lk[i] == '\r') << i;
            colons |= static_cast<unsigned long long>(lk[i] == ':') << i;
            passes |= static_cast<unsigned long long>(pair_passes(fk + i, pair)) << i;
        }
        lf_bits[k] = lfs;
        pass_bits[k] = passes;
        // cr_bits alone decides for both arrays, so a caller passes both or neither.
        if (cr_bits != nullptr) {
            cr_bits[k] = crs;
            colon_bits[k] = colons;
        }
    }
}

const unsigned char *plain_find_stop_from(const unsigned char *p, unsigned from, unsigned n)
{
    for (unsigned i = from; i < n; i++)
        if (p[i] == 0 || p[i] == 26)
            return p + i;
    return nullptr;
}

void plain_flag_blocks_from(const unsigned char *p, const ByteTriple *triple, unsigned from,
                            unsigned blocks, unsigned long long *flags)
{
    for (unsigned k = from; k < blocks; k++) {
        // A word is cleared when its first block comes up; a start inside a word would or new bits
        // into whatever the word held.
        if (k % 64 == 0)
            flags[k / 64] = 0;
        for (const unsigned char *b = p + 64 * k; b < p + 64 * k + 64; b++)
            if (*b == 0 || (*b | 0x20) == ':' || triple_passes(b, triple)) {
                flags[k / 64] |= 1ull << (k % 64);
                // One hit settles the block; where in it the bytes lie is left to
                // plain_flagged_bits.
                break;
            }
    }
}

// The order follows the fields of ScanKernels. The two lambdas fix from at 0 and, capturing
// nothing, convert to the function pointers the fields hold.
const ScanKernels PLAIN_SCAN_KERNELS = {
    "plain loops",
    [](const unsigned char *p, unsigned n, const BytePair *pair) {
        return plain_find_pair_from(p, 0, n, pair);
    },
    plain_span_bits,
    plain_flag_blocks,
    plain_flagged_bits,
    [](const unsigned char *p, unsigned n) { return plain_find_stop_from(p, 0, n); },
};
