// scan_kernels_vector.h - the scan kernels written once over the vector width. (Internal
// to the scan_kernels files of each instruction set.)
//
// The file that includes this defines, in an unnamed namespace, W (the bytes of
// a vector, 16 or 32), Bytes (a vector of W unsigned bytes in the compiler's
// vector extension) and lane_bits (bit i set where byte i of a vector has its top
// bit set), and is built for its instruction set. Each loop takes 64 bytes, the
// word of bits the scan works in, per step.
#pragma once

#include "bit_words.h"
#include "scan_kernels_sets.h"

namespace {

static_assert(64 % W == 0);

// The list's bytes come from memory once, in the flag pass: asking for them a
// page ahead keeps the loop from waiting at each page, which the processor
// does not fetch ahead across.
constexpr unsigned FLAG_AHEAD = 2048;

inline Bytes splat(unsigned char b)
{
    return Bytes{} + b;
}

inline Bytes load(const unsigned char *p)
{
    Bytes v;
    __builtin_memcpy(&v, p, W);
    return v;
}

// 0xff in the lanes whose byte b has (b | mask) == want, else 0.
inline Bytes passes(Bytes v, Bytes mask, Bytes want)
{
    return (Bytes)((v | mask) == want);
}

inline Bytes equal(Bytes v, Bytes c)
{
    return (Bytes)(v == c);
}

// The bits of the 64 lanes of h[0..64 / W).
inline unsigned long long word_bits(const Bytes *h)
{
    unsigned long long bits = 0;
    for (unsigned j = 0; j < 64 / W; j++)
        bits |= lane_bits(h[j]) << (j * W);
    return bits;
}

inline bool any_lane(const Bytes *h)
{
    Bytes a = h[0];
    for (unsigned j = 1; j < 64 / W; j++)
        a |= h[j];
    return lane_bits(a) != 0;
}

struct PairLanes {
    Bytes want1, mask1, want2, mask2;
};

PairLanes pair_lanes(const BytePair *pair)
{
    return {splat(pair->want1), splat(pair->mask1), splat(pair->want2), splat(pair->mask2)};
}

// The places f[0..64) that pass the pair.
inline void pair_places(const unsigned char *f, unsigned gap, const PairLanes *l, Bytes *h)
{
    for (unsigned j = 0; j < 64 / W; j++)
        h[j] = passes(load(f + j * W), l->mask1, l->want1) &
               passes(load(f + j * W + gap), l->mask2, l->want2);
}

struct TripleLanes {
    Bytes want[3], mask[3];
};

TripleLanes triple_lanes(const ByteTriple *t)
{
    TripleLanes l;
    for (unsigned k = 0; k < 3; k++) {
        l.want[k] = splat(t->want[k]);
        l.mask[k] = splat(t->mask[k]);
    }
    return l;
}

// The places p[0..W) that pass the triple.
inline Bytes triple_places(const unsigned char *p, const ByteTriple *t, const TripleLanes *l)
{
    Bytes h = passes(load(p + t->at[0]), l->mask[0], l->want[0]);
    h &= passes(load(p + t->at[1]), l->mask[1], l->want[1]);
    return h & passes(load(p + t->at[2]), l->mask[2], l->want[2]);
}

const unsigned char *vector_find_pair(const unsigned char *p, unsigned n, const BytePair *pair)
{
    if (n <= pair->gap)
        return nullptr;
    unsigned last = n - pair->gap; // first-byte places are 0 .. last - 1
    PairLanes l = pair_lanes(pair);
    unsigned i = 0;
    for (; i + 64 <= last; i += 64) {
        Bytes h[64 / W];
        pair_places(p + i, pair->gap, &l, h);
        if (any_lane(h))
            return p + i + lowest_bit(word_bits(h));
    }
    return plain_find_pair_from(p, i, n, pair);
}

template <bool MARKS>
void span_loop(const unsigned char *lines, const unsigned char *firsts, const BytePair *pair,
               unsigned words, unsigned long long *lf_bits, unsigned long long *pass_bits,
               unsigned long long *cr_bits, unsigned long long *colon_bits)
{
    const Bytes lf = splat('\n'), cr = splat('\r'), colon = splat(':');
    PairLanes l = pair_lanes(pair);
    for (unsigned k = 0; k < words; k++, lines += 64, firsts += 64) {
        Bytes lfs[64 / W], crs[64 / W], colons[64 / W], h[64 / W];
        for (unsigned j = 0; j < 64 / W; j++) {
            Bytes a = load(lines + j * W);
            lfs[j] = equal(a, lf);
            if (MARKS) {
                crs[j] = equal(a, cr);
                colons[j] = equal(a, colon);
            }
        }
        lf_bits[k] = word_bits(lfs);
        if (MARKS) {
            cr_bits[k] = word_bits(crs);
            colon_bits[k] = word_bits(colons);
        }
        pair_places(firsts, pair->gap, &l, h);
        pass_bits[k] = word_bits(h);
    }
}

// The CRs and colons are made only for the walk over whole lines, which alone
// takes them.
void vector_span_bits(const unsigned char *lines, const unsigned char *firsts, const BytePair *pair,
                      unsigned words, unsigned long long *lf_bits, unsigned long long *pass_bits,
                      unsigned long long *cr_bits, unsigned long long *colon_bits)
{
    if (cr_bits != nullptr)
        span_loop<true>(lines, firsts, pair, words, lf_bits, pass_bits, cr_bits, colon_bits);
    else
        span_loop<false>(lines, firsts, pair, words, lf_bits, pass_bits, cr_bits, colon_bits);
}

// A byte's test against a text byte: with bit 5 set where the text's byte has
// two spellings (mask 0x20), else as it is.
template <bool FOLD>
inline Bytes spelled(Bytes v, Bytes bit5, Bytes want)
{
    return FOLD ? equal(v | bit5, want) : equal(v, want);
}

// The flag loop for each way the triple's bytes are spelled, so that the masks
// are no vectors of their own: with the 8 vector registers of a 32-bit
// processor, every vector kept besides the bytes goes to the stack.
template <bool FOLD0, bool FOLD1, bool FOLD2>
void flag_loop(const unsigned char *p, const ByteTriple *t, unsigned blocks,
               unsigned long long *flags)
{
    const Bytes bit5 = splat(0x20), colon = splat(':'), zero = Bytes{};
    const Bytes want0 = splat(t->want[0]), want1 = splat(t->want[1]), want2 = splat(t->want[2]);
    unsigned at1 = t->at[1], at2 = t->at[2];
    // A word of flags at a time, each block's bit shifted in without a branch:
    // with a branch on each block's bits the pass took 1.19 times as long as
    // memchr over the mapped list, without it 1.03 (bench/README.md). The word
    // is made in halves, which a 32-bit processor shifts in one instruction.
    auto flagged = [&](const unsigned char *b) {
        Bytes h[64 / W];
        for (unsigned j = 0; j < 64 / W; j++) {
            const unsigned char *q = b + j * W;
            Bytes a = load(q);
            // The colon (58) and Ctrl-Z (26) differ in bit 5 alone.
            Bytes folded = a | bit5;
            Bytes first = FOLD0 ? equal(folded, want0) : equal(a, want0);
            h[j] = equal(folded, colon) | equal(a, zero) |
                   (first & spelled<FOLD1>(load(q + at1), bit5, want1) &
                    spelled<FOLD2>(load(q + at2), bit5, want2));
        }
        return static_cast<unsigned>(any_lane(h));
    };
    for (unsigned w = 0; w * 64 < blocks; w++) {
        unsigned n = blocks - w * 64 < 64 ? blocks - w * 64 : 64;
        unsigned low = 0, high = 0;
        unsigned k = 0;
        for (unsigned low_n = n < 32 ? n : 32; k < low_n; k++, p += 64) {
            __builtin_prefetch(p + FLAG_AHEAD);
            low |= flagged(p) << k;
        }
        for (; k < n; k++, p += 64) {
            __builtin_prefetch(p + FLAG_AHEAD);
            high |= flagged(p) << (k - 32);
        }
        flags[w] = low | static_cast<unsigned long long>(high) << 32;
    }
}

void vector_flag_blocks(const unsigned char *p, const ByteTriple *triple, unsigned blocks,
                        unsigned long long *flags)
{
    typedef void Loop(const unsigned char *, const ByteTriple *, unsigned, unsigned long long *);
    static Loop *const loops[8] = {
        flag_loop<false, false, false>, flag_loop<false, false, true>,
        flag_loop<false, true, false>,  flag_loop<false, true, true>,
        flag_loop<true, false, false>,  flag_loop<true, false, true>,
        flag_loop<true, true, false>,   flag_loop<true, true, true>,
    };
    unsigned kind = (triple->mask[0] != 0 ? 4 : 0) | (triple->mask[1] != 0 ? 2 : 0) |
                    (triple->mask[2] != 0 ? 1 : 0);
    loops[kind](p, triple, blocks, flags);
}

FlaggedBlocks vector_flagged_bits(const unsigned char *p, unsigned from, unsigned back,
                                  const ByteTriple *triple, const unsigned long long *flags,
                                  unsigned blocks, BlockBits *bits)
{
    const Bytes zero = Bytes{}, ctrl_z = splat(26), colon = splat(':');
    TripleLanes l = triple_lanes(triple);
    FlaggedBlocks flagged = {0, 0, {0, 0, 0}};
    for (unsigned w = 0; w * 64 < blocks; w++) {
        for (unsigned long long set = flags[w]; set != 0; set &= set - 1) {
            unsigned k = 64 * w + lowest_bit(set);
            unsigned b = from + 64 * k;
            const unsigned char *base = p + (b >= back ? b - back : 0);
            Bytes stops[64 / W], colons[64 / W], places[64 / W];
            for (unsigned j = 0; j < 64 / W; j++) {
                Bytes a = load(p + b + j * W);
                stops[j] = equal(a, zero) | equal(a, ctrl_z);
                colons[j] = equal(a, colon);
                places[j] = triple_places(base + j * W, triple, &l);
            }
            BlockBits got = {word_bits(stops), word_bits(colons), word_bits(places)};
            bits[k] = got;
            add_flagged(&flagged, k, got);
        }
    }
    return flagged;
}

const unsigned char *vector_find_stop(const unsigned char *p, unsigned n)
{
    const Bytes zero = Bytes{}, ctrl_z = splat(26);
    unsigned i = 0;
    for (; i + 64 <= n; i += 64) {
        Bytes h[64 / W];
        for (unsigned j = 0; j < 64 / W; j++) {
            Bytes a = load(p + i + j * W);
            h[j] = equal(a, zero) | equal(a, ctrl_z);
        }
        if (any_lane(h))
            return p + i + lowest_bit(word_bits(h));
    }
    return plain_find_stop_from(p, i, n);
}

} // namespace
