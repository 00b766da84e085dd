// bytes_fast_test.cpp - the vector loops of the hosted byte helpers, each against a plain
// loop: both widths, whatever the processor running the test would choose, and the helpers
// that run them.
#include "bytes_fast.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "random.h"

namespace {

// Bytes drawn mostly from a few, so that the pairs and the bytes searched for turn up often.
std::vector<unsigned char> some_bytes(Random *r, unsigned n)
{
    // The letters and brackets come in twos that differ only in bit 0x20, so a mask of 0x20 makes
    // both match. 0xe9 has its top bit set and would show up a mistake with signed chars.
    static const unsigned char few[] = {'\n', '\r', 'a', 'A', 'k', 'K', ':', 0, 26, 0xe9, '{', '['};
    std::vector<unsigned char> out(n);
    for (auto &b : out)
        b = r->below(4) == 0 ? static_cast<unsigned char>(r->next()) : few[r->below(sizeof few)];
    return out;
}

// The gap can be 0, and then both tests fall on the same byte.
BytePair some_pair(Random *r)
{
    static const unsigned char wants[] = {'a', 'k', ':', '\n', 0xe9, '{', 0};
    BytePair p;
    p.gap = r->below(24);
    p.mask1 = r->below(2) ? 0x20 : 0;
    // The mask is put into want too, since x | mask has those bits set and could never equal a
    // want without them. '\n' with mask 0x20 gives 0x2a, which both 0x0a and 0x2a match.
    p.want1 = static_cast<unsigned char>(wants[r->below(sizeof wants)] | p.mask1);
    p.mask2 = r->below(2) ? 0x20 : 0;
    p.want2 = static_cast<unsigned char>(wants[r->below(sizeof wants)] | p.mask2);
    return p;
}

// This is the plain rule that the vector results are held against. It reads s[gap] as well as
// s[0], so both must be within the bytes.
bool passes(const unsigned char *s, const BytePair &p)
{
    return (s[0] | p.mask1) == p.want1 && (s[p.gap] | p.mask2) == p.want2;
}

#if defined(BYTES_X86_VECTORS)

// A pair loop of step bytes stops at the first place that passes, or where less
// than a step is left before last and nothing before it passes.
void expect_pair_stop(const unsigned char *s, unsigned last, unsigned at, const unsigned char *want,
                      unsigned step, const char *width, int round)
{
    // A place found by the plain loop counts only if the vector loop gets to its step: the step
    // starts at w - w % step and must end by last. With step 32 and last 70, a place at 40 is
    // found, but one at 66 is left over and the loop returns 64.
    unsigned w = want != nullptr ? static_cast<unsigned>(want - s) : last;
    if (want != nullptr && w - w % step + step <= last) {
        EXPECT_EQ(s + at, want) << width << ", round " << round;
        return;
    }
    EXPECT_EQ(at, last - last % step) << width << ", round " << round;
}

TEST(BytesFast, SpanBitsOfBothWidthsAreThoseOfAPlainLoop)
{
    Random r{99};
    for (int round = 0; round < 2000; round++) {
        // At most 6 words, the size of the arrays below.
        unsigned words = 1 + r.below(6);
        BytePair pair = some_pair(&r);
        // The last 64 bytes make room for the shift of up to 63, so that firsts can still be read
        // for 64 * words + gap bytes.
        std::vector<unsigned char> bytes = some_bytes(&r, 64 * words + pair.gap + 64);
        unsigned shift = r.below(64); // firsts at another offset than lines
        const unsigned char *lines = bytes.data();
        const unsigned char *firsts = bytes.data() + shift;
        // Taken from the first 64 bytes of lines, so the first word has at least one bit set for
        // c.
        unsigned char c = bytes[r.below(64)];
        unsigned long long want_c[6], want_pair[6];
        for (unsigned k = 0; k < words; k++) {
            want_c[k] = want_pair[k] = 0;
            for (unsigned i = 0; i < 64; i++) {
                if (lines[64 * k + i] == c)
                    want_c[k] |= 1ull << i;
                if (passes(firsts + 64 * k + i, pair))
                    want_pair[k] |= 1ull << i;
            }
        }
        unsigned long long got_c[6], got_pair[6];
        span_sse2(lines, c, firsts, &pair, words, got_c, got_pair);
        for (unsigned k = 0; k < words; k++) {
            ASSERT_EQ(got_c[k], want_c[k]) << "SSE2, round " << round << ", word " << k;
            ASSERT_EQ(got_pair[k], want_pair[k]) << "SSE2, round " << round << ", word " << k;
        }
        // The AVX2 loop is called directly, not through the choice the helpers make, so the test
        // has to ask first: without AVX2 its instructions would fault.
        if (__builtin_cpu_supports("avx2")) {
            span_avx2(lines, c, firsts, &pair, words, got_c, got_pair);
            for (unsigned k = 0; k < words; k++) {
                ASSERT_EQ(got_c[k], want_c[k]) << "AVX2, round " << round << ", word " << k;
                ASSERT_EQ(got_pair[k], want_pair[k]) << "AVX2, round " << round << ", word " << k;
            }
        }
    }
}

TEST(BytesFast, BlockFlagsAndTriplePlacesOfBothWidthsAndTheHelpersAreThoseOfAPlainLoop)
{
    Random r{31};
    for (int round = 0; round < 2000; round++) {
        unsigned blocks = r.below(140); // up to three words, the last one partly
        ByteTriple t;
        // The largest offset sets the size of the buffer below, which ends exactly where the
        // helpers' permitted reads end. A tool that checks memory can then see a read too far.
        unsigned reach = 0;
        for (int j = 0; j < 3; j++) {
            BytePair p = some_pair(&r);
            // Offset 0 is made more likely, so that the byte at the place itself is often part of
            // the triple and offsets can coincide.
            t.at[j] = r.below(3) == 0 ? 0 : r.below(40);
            t.want[j] = p.want1;
            t.mask[j] = p.mask1;
            reach = t.at[j] > reach ? t.at[j] : reach;
        }
        std::vector<unsigned char> bytes = some_bytes(&r, 64 * blocks + reach);
        const unsigned char *s = bytes.data();
        unsigned char x = 0, y = 26, z = static_cast<unsigned char>(r.below(2) ? ':' : r.next());
        // Few of the flag bytes, so that blocks without them are flagged by places alone.
        for (auto &b : bytes)
            if ((b == x || b == y || b == z) && r.below(32) != 0)
                b = 'a';
        // Without a triple, only the bytes flag.
        const ByteTriple *flag_triple = r.below(4) == 0 ? nullptr : &t;
        // Starts at zero, so the bits past the last block are expected to be clear as well.
        unsigned long long want[3] = {};
        for (unsigned k = 0; k < blocks; k++)
            for (unsigned i = 64 * k; i < 64 * k + 64; i++) {
                bool place = true;
                for (int j = 0; j < 3; j++)
                    place = place && (s[i + t.at[j]] | t.mask[j]) == t.want[j];
                if ((place && flag_triple != nullptr) || s[i] == x || s[i] == y || s[i] == z)
                    want[k / 64] |= 1ull << (k % 64);
            }
        // Rounds up to the words that are written: 65 blocks need 2, and no blocks need none, so
        // nothing unset in got is compared.
        unsigned words = (blocks + 63) / 64;
        unsigned long long got[3];
        flag_sse2(s, x, y, z, flag_triple, blocks, got);
        for (unsigned w = 0; w < words; w++)
            ASSERT_EQ(got[w], want[w]) << "SSE2, round " << round << ", word " << w;
        if (__builtin_cpu_supports("avx2")) {
            flag_avx2(s, x, y, z, flag_triple, blocks, got);
            for (unsigned w = 0; w < words; w++)
                ASSERT_EQ(got[w], want[w]) << "AVX2, round " << round << ", word " << w;
        }
        // The helper picks the width itself, so this also covers the way from it to the loops.
        mem_flag_blocks(s, x, y, z, flag_triple, blocks, got);
        for (unsigned w = 0; w < words; w++)
            ASSERT_EQ(got[w], want[w]) << "round " << round << ", word " << w;
        // The places of one block that pass the triple.
        if (blocks > 0) {
            // A block is drawn only when there is one. Its places are tested with t even when the
            // flags were made without a triple.
            unsigned k = r.below(blocks);
            unsigned long long places = 0;
            for (unsigned i = 0; i < 64; i++) {
                bool place = true;
                for (int j = 0; j < 3; j++)
                    place = place && (s[64 * k + i + t.at[j]] | t.mask[j]) == t.want[j];
                places |= static_cast<unsigned long long>(place) << i;
            }
            ASSERT_EQ(triple_sse2(s + 64 * k, &t), places) << "SSE2, round " << round;
            if (__builtin_cpu_supports("avx2")) {
                ASSERT_EQ(triple_avx2(s + 64 * k, &t), places) << "AVX2, round " << round;
            }
            ASSERT_EQ(mem_triple_bits(s + 64 * k, &t), places) << "round " << round;
        }
    }
}

TEST(BytesFast, SearchesOfBothWidthsAndTheHelpersFindWhatAPlainLoopFinds)
{
    Random r{7};
    for (int round = 0; round < 3000; round++) {
        BytePair pair = some_pair(&r);
        unsigned n = r.below(300);
        // One byte more than is searched, so that there is a byte to draw even when n is 0.
        std::vector<unsigned char> bytes = some_bytes(&r, n + 1);
        const unsigned char *s = bytes.data();
        // Pairs: the first place that passes, its first byte below n - gap.
        unsigned last = n > pair.gap ? n - pair.gap : 0;
        const unsigned char *want = nullptr;
        // Stopping at n - gap keeps the second byte inside: with n 10 and gap 3, the last place
        // tried is 6, whose second byte is s[9]. If gap is n or more, there is no place.
        for (unsigned i = 0; i < last && want == nullptr; i++)
            if (passes(s + i, pair))
                want = s + i;
        if (last > 0) {
            expect_pair_stop(s, last, pair_sse2(s, last, &pair), want, 32, "SSE2", round);
            if (__builtin_cpu_supports("avx2")) {
                expect_pair_stop(s, last, pair_avx2(s, last, &pair), want, 64, "AVX2", round);
            }
        }
        EXPECT_EQ(mem_find_pair(s, n, &pair), want) << "round " << round;
        // Either of two bytes: the loops stop at a block holding one, before any hit.
        unsigned char x = s[r.below(n + 1)];
        // Equal bytes are tried too, which turns the search for either into a search for one.
        unsigned char y = r.below(2) ? x : static_cast<unsigned char>(r.next());
        // n stands for no hit, since a real one is below n.
        unsigned first = n;
        for (unsigned i = 0; i < n && first == n; i++)
            if (s[i] == x || s[i] == y)
                first = i;
        EXPECT_EQ(mem_find_either(s, x, y, n), first < n ? s + first : nullptr)
            << "round " << round;
        const unsigned char *first_x = nullptr;
        const unsigned char *last_x = nullptr;
        for (unsigned i = 0; i < n; i++)
            if (s[i] == x) {
                // The first hit is kept once set, while the last is replaced at each hit; both
                // stay null when x does not occur.
                first_x = first_x != nullptr ? first_x : s + i;
                last_x = s + i;
            }
        EXPECT_EQ(mem_find(s, x, n), first_x) << "round " << round;
        EXPECT_EQ(mem_find_last(s, x, n), last_x) << "round " << round;
        unsigned at = either_sse2(s, n, x, y);
        EXPECT_LE(at, first) << "SSE2, round " << round;
        // The loop may not stop early: the hit must lie in the 32 bytes from at. Without a hit all
        // whole blocks must be passed: with n 100 the bound is 96, so at = 64 fails and 96 is
        // accepted.
        EXPECT_GT(at + 32, first < n ? first : n - n % 32) << "SSE2, round " << round;
        if (__builtin_cpu_supports("avx2")) {
            at = either_avx2(s, n, x, y);
            EXPECT_LE(at, first) << "AVX2, round " << round;
            // The same bound for blocks of 64: with n 100 and no hit, at must be 64.
            EXPECT_GT(at + 64, first < n ? first : n - n % 64) << "AVX2, round " << round;
        }
    }
}

#endif

} // namespace
