// bytes_fast.cpp - the vector loops of the byte helpers on hosted systems (see bytes_fast.h).
#include "bytes_fast.h"

#include <stdint.h>

#if defined(BYTES_X86_VECTORS)

#include <immintrin.h>

// The pair loops stop at the first hit, or where less than a step is left.
__attribute__((target("avx2"))) unsigned pair_avx2(const unsigned char *s, unsigned last,
                                                   const BytePair *pair)
{
    // A vector can be filled only from a signed char, so the casts keep the bit pattern of want
    // and mask bytes above 0x7f. Here last counts the places for a first byte, so the loop may
    // read s[0..last + gap).
    const __m256i w1 = _mm256_set1_epi8(static_cast<char>(pair->want1));
    const __m256i m1 = _mm256_set1_epi8(static_cast<char>(pair->mask1));
    const __m256i w2 = _mm256_set1_epi8(static_cast<char>(pair->want2));
    const __m256i m2 = _mm256_set1_epi8(static_cast<char>(pair->mask2));
    unsigned i = 0;
    // A step runs only when 64 places are left, which keeps the furthest read at s[last + gap -
    // 1]. With last 100 one step runs, and without a hit the result is 64.
    for (; i + 64 <= last; i += 64) {
        const unsigned char *a = s + i;
        const unsigned char *b = s + i + pair->gap;
        __m256i h0 = _mm256_and_si256(
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a)), m1), w1),
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b)), m2), w2));
        __m256i h1 = _mm256_and_si256(
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + 32)), m1),
                w1),
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + 32)), m2),
                w2));
        // Most steps should end here: one test of both halves is enough to go on, and the bit
        // masks are made only when there is a hit to place.
        if (_mm256_testz_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h0, h1)))
            continue;
        // Bits 0 to 31 come from h0 and 32 to 63 from h1. The mask is an int, negative when its
        // top bit is set; without the casts to uint32_t, widening it would fill the upper half
        // with ones and report false hits.
        uint64_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(h0)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(h1)))
                            << 32;
        // The test above leaves bits nonzero, which the count of trailing zeros needs. The lowest
        // bit is the first place: a hit at byte 5 of h1 is bit 37, so the result is i + 37.
        return i + static_cast<unsigned>(__builtin_ctzll(bits));
    }
    return i;
}

// The same search with 16-byte vectors, two to a step of 32 places. It needs no target attribute,
// since this branch is compiled only when SSE2 is on for the whole build.
unsigned pair_sse2(const unsigned char *s, unsigned last, const BytePair *pair)
{
    const __m128i w1 = _mm_set1_epi8(static_cast<char>(pair->want1));
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(pair->mask1));
    const __m128i w2 = _mm_set1_epi8(static_cast<char>(pair->want2));
    const __m128i m2 = _mm_set1_epi8(static_cast<char>(pair->mask2));
    unsigned i = 0;
    for (; i + 32 <= last; i += 32) {
        // These are vector pointers, so a + 1 and b + 1 below are 16 bytes further on. The places
        // need not be aligned, hence the unaligned loads.
        const __m128i *a = reinterpret_cast<const __m128i *>(s + i);
        const __m128i *b = reinterpret_cast<const __m128i *>(s + i + pair->gap);
        __m128i h0 = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(a), m1), w1),
                                   _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(b), m2), w2));
        __m128i h1 = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(a + 1), m1), w1),
                                   _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(b + 1), m2), w2));
        // Each mask has 16 bits, so both halves fit one 32-bit word, with h0 in the low half to
        // keep the lowest bit the first place.
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(h0)) |
                        static_cast<unsigned>(_mm_movemask_epi8(h1)) << 16;
        if (bits != 0)
            return i + static_cast<unsigned>(__builtin_ctz(bits));
    }
    // No place below i passes, and fewer than 32 places are left from i to last. The caller has to
    // test those itself.
    return i;
}

// The loops of two bytes stop at the first block that holds one, or where less than a block is left.
__attribute__((target("avx2"))) unsigned either_avx2(const unsigned char *s, unsigned n,
                                                     unsigned char x, unsigned char y)
{
    const __m256i vx = _mm256_set1_epi8(static_cast<char>(x));
    const __m256i vy = _mm256_set1_epi8(static_cast<char>(y));
    unsigned i = 0;
    // Only whole blocks are read, so nothing at or past s + n is touched. An n below 64 gives 0 at
    // once.
    for (; i + 64 <= n; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 32));
        // The four comparisons are folded into one vector, which loses the position: byte 3 of any
        // may stand for s[i + 3] or s[i + 35]. It tells only whether the block holds x or y.
        __m256i any =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, vx), _mm256_cmpeq_epi8(a, vy)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(b, vx), _mm256_cmpeq_epi8(b, vy)));
        if (!_mm256_testz_si256(any, any))
            break;
    }
    // After a break, i is the start of the block with the hit, not the hit: with the first x at 70
    // the result is 64. Either way s[0..i) holds neither byte.
    return i;
}

// Works as either_avx2 does, in blocks of 32, so the result can be up to 31 bytes before the first
// hit when it stops at one.
unsigned either_sse2(const unsigned char *s, unsigned n, unsigned char x, unsigned char y)
{
    const __m128i vx = _mm_set1_epi8(static_cast<char>(x));
    const __m128i vy = _mm_set1_epi8(static_cast<char>(y));
    unsigned i = 0;
    for (; i + 32 <= n; i += 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 16));
        __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, vx), _mm_cmpeq_epi8(a, vy)),
                                   _mm_or_si128(_mm_cmpeq_epi8(b, vx), _mm_cmpeq_epi8(b, vy)));
        // The movemask takes the top bit of each byte; a comparison leaves bytes of all ones or
        // all zeros, so nonzero means at least one match.
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    return i;
}

// Both loops below make the bits of one 64-byte word per step.
__attribute__((target("avx2"))) void span_avx2(const unsigned char *l, unsigned char c,
                                               const unsigned char *f, const BytePair *pair,
                                               unsigned words, unsigned long long *c_bits,
                                               unsigned long long *pair_bits)
{
    const __m256i vc = _mm256_set1_epi8(static_cast<char>(c));
    const __m256i w1 = _mm256_set1_epi8(static_cast<char>(pair->want1));
    const __m256i m1 = _mm256_set1_epi8(static_cast<char>(pair->mask1));
    const __m256i w2 = _mm256_set1_epi8(static_cast<char>(pair->want2));
    const __m256i m2 = _mm256_set1_epi8(static_cast<char>(pair->mask2));
    // g stays gap bytes behind f as both advance, so byte i of a vector from g is the second byte
    // for the place at byte i of the one from f.
    const unsigned char *g = f + pair->gap;
    for (unsigned k = 0; k < words; k++, l += 64, f += 64, g += 64) {
        unsigned long long cs = 0;
        unsigned long long ps = 0;
        // i is both the byte offset of the vector and the shift of its bits, so bit i of the word
        // stands for byte i of the 64.
        for (unsigned i = 0; i < 64; i += 32) {
            __m256i lv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(l + i));
            __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(f + i));
            __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(g + i));
            __m256i h = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, m1), w1),
                                         _mm256_cmpeq_epi8(_mm256_or_si256(b, m2), w2));
            // The step through uint32_t stops a mask with its top bit set from being
            // sign-extended, which would set bits 32 to 63 for bytes that do not match.
            cs |= static_cast<unsigned long long>(
                      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lv, vc))))
                  << i;
            ps |= static_cast<unsigned long long>(static_cast<uint32_t>(_mm256_movemask_epi8(h)))
                  << i;
        }
        // Each word is gathered in a local and stored whole, so the caller need not clear the
        // arrays first.
        c_bits[k] = cs;
        pair_bits[k] = ps;
    }
}

void span_sse2(const unsigned char *l, unsigned char c, const unsigned char *f,
               const BytePair *pair, unsigned words, unsigned long long *c_bits,
               unsigned long long *pair_bits)
{
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    const __m128i w1 = _mm_set1_epi8(static_cast<char>(pair->want1));
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(pair->mask1));
    const __m128i w2 = _mm_set1_epi8(static_cast<char>(pair->want2));
    const __m128i m2 = _mm_set1_epi8(static_cast<char>(pair->mask2));
    const unsigned char *g = f + pair->gap;
    for (unsigned k = 0; k < words; k++, l += 64, f += 64, g += 64) {
        unsigned long long cs = 0;
        unsigned long long ps = 0;
        // Four vectors make a word here, their 16-bit masks shifted by 0, 16, 32 and 48.
        for (unsigned i = 0; i < 64; i += 16) {
            __m128i lv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(l + i));
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g + i));
            __m128i h = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, m1), w1),
                                      _mm_cmpeq_epi8(_mm_or_si128(b, m2), w2));
            cs |= static_cast<unsigned long long>(
                      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lv, vc))))
                  << i;
            ps |= static_cast<unsigned long long>(static_cast<unsigned>(_mm_movemask_epi8(h))) << i;
        }
        c_bits[k] = cs;
        pair_bits[k] = ps;
    }
}

// Both loops below flag one 64-byte block per step. The list's bytes come from
// memory once, here: asking for them a page ahead keeps the loop from waiting
// at each page, which the processor does not fetch ahead across.
constexpr unsigned FLAG_AHEAD = 4096;

// The places p[0..32) that pass the triple, whose bytes are want and mask.
__attribute__((target("avx2"), always_inline)) inline __m256i
triple_places_avx2(const unsigned char *p, const ByteTriple *triple, const __m256i *want,
                   const __m256i *mask)
{
    // Starts with every place passing; each of the three bytes then clears the places where it
    // does not match.
    __m256i h = _mm256_set1_epi8(-1);
    for (int j = 0; j < 3; j++) {
        // Byte i of this load is the byte at[j] behind place p + i, so the three results line up
        // by place whatever the offsets are. The loads reach as far as p + 32 plus the largest
        // offset.
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + triple->at[j]));
        h = _mm256_and_si256(h, _mm256_cmpeq_epi8(_mm256_or_si256(b, mask[j]), want[j]));
    }
    return h;
}

// The same for the 16 places p[0..16). The vectors of want and mask are made by the caller,
// outside its loop, so that they are not filled again at each step.
__attribute__((always_inline)) inline __m128i triple_places_sse2(const unsigned char *p,
                                                                 const ByteTriple *triple,
                                                                 const __m128i *want,
                                                                 const __m128i *mask)
{
    __m128i h = _mm_set1_epi8(-1);
    for (int j = 0; j < 3; j++) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + triple->at[j]));
        h = _mm_and_si128(h, _mm_cmpeq_epi8(_mm_or_si128(b, mask[j]), want[j]));
    }
    return h;
}

// TRIPLE settles at compile time whether places are tested, which keeps that choice out of the
// loop. With false, triple is not read and may be null.
template <bool TRIPLE>
__attribute__((target("avx2"), always_inline)) inline void
flag_avx2_loop(const unsigned char *s, unsigned char x, unsigned char y, unsigned char z,
               const ByteTriple *triple, unsigned blocks, unsigned long long *flags)
{
    const __m256i vx = _mm256_set1_epi8(static_cast<char>(x));
    const __m256i vy = _mm256_set1_epi8(static_cast<char>(y));
    const __m256i vz = _mm256_set1_epi8(static_cast<char>(z));
    __m256i want[3], mask[3];
    // Without a triple the arrays stay unset; their only use below is under the same condition.
    for (int j = 0; j < 3 && TRIPLE; j++) {
        want[j] = _mm256_set1_epi8(static_cast<char>(triple->want[j]));
        mask[j] = _mm256_set1_epi8(static_cast<char>(triple->mask[j]));
    }
    // Gathers the flags of up to 64 blocks before they are stored.
    unsigned long long word = 0;
    for (unsigned k = 0; k < blocks; k++, s += 64) {
        // Near the end of the input this address lies past the data. A prefetch is only a hint: it
        // does not fault and gives the loop no value.
        __builtin_prefetch(s + FLAG_AHEAD);
        __m256i any = _mm256_setzero_si256();
        for (unsigned i = 0; i < 64; i += 32) {
            __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
            __m256i h = _mm256_or_si256(_mm256_cmpeq_epi8(a, vx), _mm256_cmpeq_epi8(a, vy));
            h = _mm256_or_si256(h, _mm256_cmpeq_epi8(a, vz));
            // A place near the end of the block may have its triple bytes in the next one; the
            // flag still goes to the block of the place, so the last block reads past its own end
            // by the largest offset.
            if (TRIPLE)
                h = _mm256_or_si256(h, triple_places_avx2(s + i, triple, want, mask));
            any = _mm256_or_si256(any, h);
        }
        if (!_mm256_testz_si256(any, any))
            word |= 1ull << (k % 64);
        // A word is stored when it is full or the blocks end. With 70 blocks, k = 63 stores
        // flags[0] and k = 69 stores flags[1] with bits 6 to 63 clear. With no blocks nothing is
        // stored.
        if (k % 64 == 63 || k + 1 == blocks) {
            flags[k / 64] = word;
            word = 0;
        }
    }
}

__attribute__((target("avx2"))) void flag_avx2(const unsigned char *s, unsigned char x,
                                               unsigned char y, unsigned char z,
                                               const ByteTriple *triple, unsigned blocks,
                                               unsigned long long *flags)
{
    // The null test is made once for the whole run, and picks the loop that never looks at triple.
    if (triple != nullptr)
        flag_avx2_loop<true>(s, x, y, z, triple, blocks, flags);
    else
        flag_avx2_loop<false>(s, x, y, z, triple, blocks, flags);
}

// The same loop in 16-byte vectors, four to a block. The two must give equal flags, so a change to
// one belongs in the other.
template <bool TRIPLE>
__attribute__((always_inline)) inline void
flag_sse2_loop(const unsigned char *s, unsigned char x, unsigned char y, unsigned char z,
               const ByteTriple *triple, unsigned blocks, unsigned long long *flags)
{
    const __m128i vx = _mm_set1_epi8(static_cast<char>(x));
    const __m128i vy = _mm_set1_epi8(static_cast<char>(y));
    const __m128i vz = _mm_set1_epi8(static_cast<char>(z));
    __m128i want[3], mask[3];
    for (int j = 0; j < 3 && TRIPLE; j++) {
        want[j] = _mm_set1_epi8(static_cast<char>(triple->want[j]));
        mask[j] = _mm_set1_epi8(static_cast<char>(triple->mask[j]));
    }
    unsigned long long word = 0;
    for (unsigned k = 0; k < blocks; k++, s += 64) {
        __builtin_prefetch(s + FLAG_AHEAD);
        __m128i any = _mm_setzero_si128();
        for (unsigned i = 0; i < 64; i += 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            __m128i h = _mm_or_si128(_mm_cmpeq_epi8(a, vx), _mm_cmpeq_epi8(a, vy));
            h = _mm_or_si128(h, _mm_cmpeq_epi8(a, vz));
            if (TRIPLE)
                h = _mm_or_si128(h, triple_places_sse2(s + i, triple, want, mask));
            any = _mm_or_si128(any, h);
        }
        if (_mm_movemask_epi8(any) != 0)
            word |= 1ull << (k % 64);
        // The word must be cleared after each store, or the flags of one group of 64 blocks would
        // show up in the next.
        if (k % 64 == 63 || k + 1 == blocks) {
            flags[k / 64] = word;
            word = 0;
        }
    }
}

void flag_sse2(const unsigned char *s, unsigned char x, unsigned char y, unsigned char z,
               const ByteTriple *triple, unsigned blocks, unsigned long long *flags)
{
    if (triple != nullptr)
        flag_sse2_loop<true>(s, x, y, z, triple, blocks, flags);
    else
        flag_sse2_loop<false>(s, x, y, z, triple, blocks, flags);
}

// Unlike the flag loops this keeps a bit for each place, so a caller can find which places of a
// block pass. The triple must not be null.
__attribute__((target("avx2"))) unsigned long long triple_avx2(const unsigned char *s,
                                                               const ByteTriple *triple)
{
    __m256i want[3], mask[3];
    for (int j = 0; j < 3; j++) {
        want[j] = _mm256_set1_epi8(static_cast<char>(triple->want[j]));
        mask[j] = _mm256_set1_epi8(static_cast<char>(triple->mask[j]));
    }
    unsigned long long bits = 0;
    for (unsigned i = 0; i < 64; i += 32) {
        __m256i h = triple_places_avx2(s + i, triple, want, mask);
        bits |= static_cast<unsigned long long>(static_cast<uint32_t>(_mm256_movemask_epi8(h)))
                << i;
    }
    return bits;
}

unsigned long long triple_sse2(const unsigned char *s, const ByteTriple *triple)
{
    __m128i want[3], mask[3];
    for (int j = 0; j < 3; j++) {
        want[j] = _mm_set1_epi8(static_cast<char>(triple->want[j]));
        mask[j] = _mm_set1_epi8(static_cast<char>(triple->mask[j]));
    }
    unsigned long long bits = 0;
    // The 16 bits of each vector go in at its byte offset: a pass at byte 2 of the third vector
    // becomes bit 34.
    for (unsigned i = 0; i < 64; i += 16) {
        __m128i h = triple_places_sse2(s + i, triple, want, mask);
        bits |= static_cast<unsigned long long>(static_cast<unsigned>(_mm_movemask_epi8(h))) << i;
    }
    return bits;
}

namespace {

// Asked once; 0 until then, 1 without AVX2, 2 with. (The tools run one thread.)
int avx2_known;

// The answer "no" is kept as 1 rather than 0, so that it too is remembered and the processor is
// not asked again.
bool has_avx2()
{
    if (avx2_known == 0)
        avx2_known = __builtin_cpu_supports("avx2") ? 2 : 1;
    return avx2_known == 2;
}

} // namespace

// Each step tests a vector of first bytes and the vector gap bytes behind it at
// once, so that only positions where both pass cost more than a few instructions.
unsigned pair_prefix(const unsigned char *s, unsigned last, const BytePair *pair)
{
    return has_avx2() ? pair_avx2(s, last, pair) : pair_sse2(s, last, pair);
}

// The loops skip whole blocks that hold neither byte; the plain loop finds the
// byte in the block where they stopped.
unsigned either_prefix(const unsigned char *s, unsigned char x, unsigned char y, unsigned n)
{
    // The loops take n before the two bytes, while this function takes it last.
    return has_avx2() ? either_avx2(s, n, x, y) : either_sse2(s, n, x, y);
}

// Both loops work in whole words and so finish all of them; the count returned leaves nothing for
// a plain loop.
unsigned span_prefix(const unsigned char *l, unsigned char c, const unsigned char *f,
                     const BytePair *pair, unsigned words, unsigned long long *c_bits,
                     unsigned long long *pair_bits)
{
    if (has_avx2())
        span_avx2(l, c, f, pair, words, c_bits, pair_bits);
    else
        span_sse2(l, c, f, pair, words, c_bits, pair_bits);
    return words;
}

unsigned flag_prefix(const unsigned char *s, int x, int y, int z, const ByteTriple *triple,
                     unsigned blocks, unsigned long long *flags)
{
    // Only the low byte of each value counts, as with memchr: -1 is searched for as 0xff.
    unsigned char bx = static_cast<unsigned char>(x);
    unsigned char by = static_cast<unsigned char>(y);
    unsigned char bz = static_cast<unsigned char>(z);
    if (has_avx2())
        flag_avx2(s, bx, by, bz, triple, blocks, flags);
    else
        flag_sse2(s, bx, by, bz, triple, blocks, flags);
    return blocks;
}

// One call covers all 64 places, so the result is 64, and *bits is set whole rather than added to.
unsigned triple_prefix(const unsigned char *s, const ByteTriple *triple, unsigned long long *bits)
{
    *bits = has_avx2() ? triple_avx2(s, triple) : triple_sse2(s, triple);
    return 64;
}

#else

// Without vector loops each prefix returns 0, meaning that nothing has been looked at. *bits is
// left as it was, so the caller must not use it after a 0.
unsigned triple_prefix(const unsigned char *, const ByteTriple *, unsigned long long *)
{
    return 0;
}

// No flag is written for a result of 0; all the blocks are still to do.
unsigned flag_prefix(const unsigned char *, int, int, int, const ByteTriple *, unsigned,
                     unsigned long long *)
{
    return 0;
}

// 0 claims nothing about any place, which fits the promise that no place below the result passes.
unsigned pair_prefix(const unsigned char *, unsigned, const BytePair *)
{
    return 0;
}

unsigned either_prefix(const unsigned char *, unsigned char, unsigned char, unsigned)
{
    return 0;
}

// Neither array is touched, so both sets of bits are still to be made from the first word on.
unsigned span_prefix(const unsigned char *, unsigned char, const unsigned char *, const BytePair *,
                     unsigned, unsigned long long *, unsigned long long *)
{
    return 0;
}

#endif
