// bytes_plain_test.cpp - the byte helpers' plain loops, as the MS-DOS and Windows programs
// run them, against the loops of their definitions in bytes.h.
#include "bytes.h"

#include <gtest/gtest.h>

#include <vector>

#include "random.h"

namespace {

// Bytes drawn mostly from a few, so that the bytes searched for turn up often.
std::vector<unsigned char> some_bytes(Random *r, unsigned n)
{
    // 'a' and 'A' differ only in bit 0x20, so a mask of 0x20 lets both pass for a wanted 'a',
    // while a mask of 0 tells them apart.
    static const unsigned char few[] = {'\n', 'a', 'A', 'k', ':', 0, 26, 0xe9};
    std::vector<unsigned char> out(n);
    for (auto &b : out)
        b = r->below(4) == 0 ? static_cast<unsigned char>(r->next()) : few[r->below(sizeof few)];
    return out;
}

// A byte to look for, and a mask that lets case go: (b | mask) == want.
void some_want(Random *r, unsigned char *want, unsigned char *mask)
{
    // The mask is also set in the wanted byte, since (b | mask) always has the mask's bits and
    // could never equal a byte without them. '\n' (0x0a) under 0x20 becomes 0x2a, which 0x0a and
    // 0x2a both pass.
    static const unsigned char wants[] = {'a', 'k', ':', '\n', 0xe9, 0};
    *mask = r->below(2) ? 0x20 : 0;
    *want = static_cast<unsigned char>(wants[r->below(sizeof wants)] | *mask);
}

bool passes(unsigned char b, unsigned char want, unsigned char mask)
{
    return (b | mask) == want;
}

TEST(BytesPlain, SearchesFindWhatTheirDefinitionsFind)
{
    Random r{11};
    for (int round = 0; round < 3000; round++) {
        unsigned n = r.below(200);
        // One byte more than is searched: x can then be drawn even when n is 0, and it may be the
        // byte just behind the range, which a search that runs too far would find.
        std::vector<unsigned char> bytes = some_bytes(&r, n + 1);
        const unsigned char *s = bytes.data();
        unsigned char x = s[r.below(n + 1)];
        unsigned char y = static_cast<unsigned char>(r.next());
        const unsigned char *first_x = nullptr, *last_x = nullptr, *either = nullptr;
        for (unsigned i = 0; i < n; i++) {
            if (s[i] == x) {
                // The first hit stays and the last one is overwritten by each later hit; both
                // remain null when x is not among the n bytes, which is also what the helpers must
                // return.
                first_x = first_x != nullptr ? first_x : s + i;
                last_x = s + i;
            }
            if ((s[i] == x || s[i] == y) && either == nullptr)
                either = s + i;
        }
        EXPECT_EQ(mem_find(s, x, n), first_x) << "round " << round;
        EXPECT_EQ(mem_find_last(s, x, n), last_x) << "round " << round;
        EXPECT_EQ(mem_find_either(s, x, y, n), either) << "round " << round;

        BytePair pair;
        // A gap of 0 puts both tests on the same byte, so one byte must then pass both.
        pair.gap = r.below(24);
        some_want(&r, &pair.want1, &pair.mask1);
        some_want(&r, &pair.want2, &pair.mask2);
        const unsigned char *hit = nullptr;
        // The second byte must lie inside the range too: with n = 10 and a gap of 7, only starts 0
        // to 2 count. A gap of n or more leaves no start, and null is expected.
        for (unsigned i = 0; i + pair.gap < n && hit == nullptr; i++)
            if (passes(s[i], pair.want1, pair.mask1) &&
                passes(s[i + pair.gap], pair.want2, pair.mask2))
                hit = s + i;
        EXPECT_EQ(mem_find_pair(s, n, &pair), hit) << "round " << round;
    }
}

TEST(BytesPlain, BitsAndFlagsAreThoseOfTheirDefinitions)
{
    Random r{23};
    for (int round = 0; round < 1000; round++) {
        unsigned blocks = r.below(140); // up to three words, the last one partly
        BytePair pair;
        pair.gap = r.below(24);
        some_want(&r, &pair.want1, &pair.mask1);
        some_want(&r, &pair.want2, &pair.mask2);
        ByteTriple t;
        // The farthest any test looks ahead of its start. The last start is 64 * blocks - 1, so 64
        // * blocks + reach bytes are just enough for the loops below.
        unsigned reach = pair.gap;
        for (int j = 0; j < 3; j++) {
            t.at[j] = r.below(40);
            some_want(&r, &t.want[j], &t.mask[j]);
            reach = t.at[j] > reach ? t.at[j] : reach;
        }
        std::vector<unsigned char> bytes = some_bytes(&r, 64 * blocks + reach);
        const unsigned char *s = bytes.data();
        unsigned char c = static_cast<unsigned char>(r.below(2) ? ':' : r.next());
        // Few of the flag bytes, so that blocks without them are flagged by places alone.
        for (auto &b : bytes)
            if ((b == 0 || b == 26 || b == c) && r.below(32) != 0)
                b = 'a';

        // The flags start as all ones, so a word that is only partly written shows up. With 70
        // blocks, word 1 holds blocks 64 to 69 in bits 0 to 5, and its bits 6 to 63 must come back
        // zero.
        std::vector<unsigned long long> c_bits(blocks), pair_bits(blocks), flags(3, ~0ull);
        mem_span_bits(s, c, s, &pair, blocks, c_bits.data(), pair_bits.data());
        // Without a triple, only the bytes flag.
        bool no_triple = r.below(4) == 0;
        mem_flag_blocks(s, 0, 26, c, no_triple ? nullptr : &t, blocks, flags.data());
        unsigned long long want_flags[3] = {};
        for (unsigned k = 0; k < blocks; k++) {
            unsigned long long want_c = 0, want_pair = 0, want_triple = 0;
            // Bit i stands for the block's byte i, lowest bit first. A pair or triple belongs to
            // the block it starts in, though its other bytes may lie in the next block or in the
            // tail behind the last.
            for (unsigned i = 0; i < 64; i++) {
                const unsigned char *p = s + 64 * k + i;
                bool place = true;
                for (int j = 0; j < 3; j++)
                    place = place && passes(p[t.at[j]], t.want[j], t.mask[j]);
                want_c |= static_cast<unsigned long long>(*p == c) << i;
                want_pair |=
                    static_cast<unsigned long long>(passes(p[0], pair.want1, pair.mask1) &&
                                                    passes(p[pair.gap], pair.want2, pair.mask2))
                    << i;
                // Widened before the shift: a bool would be shifted as an int, too narrow for
                // places up to 63.
                want_triple |= static_cast<unsigned long long>(place) << i;
                // One bit per block, set by any of its 64 bytes: block 70 is bit 6 of word 1.
                if ((place && !no_triple) || *p == 0 || *p == 26 || *p == c)
                    want_flags[k / 64] |= 1ull << (k % 64);
            }
            ASSERT_EQ(c_bits[k], want_c) << "round " << round << ", word " << k;
            ASSERT_EQ(pair_bits[k], want_pair) << "round " << round << ", word " << k;
            // Checked in rounds without a triple as well, since t is filled in either way and only
            // the flags leave it out.
            ASSERT_EQ(mem_triple_bits(s + 64 * k, &t), want_triple) << "round " << round;
        }
        // Rounded up to whole words: 64 blocks compare one word, 65 two, and 0 none.
        for (unsigned w = 0; w < (blocks + 63) / 64; w++)
            ASSERT_EQ(flags[w], want_flags[w]) << "round " << round << ", word " << w;
    }
}

TEST(BytesPlain, StringLengthAndCopy)
{
    EXPECT_EQ(str_len(""), 0u);
    EXPECT_EQ(str_len("LINEPICK"), 8u);
    // The 9 is no byte of the source, so finding it still in dst[3] shows that the copy stopped
    // after three bytes.
    unsigned char dst[5] = {9, 9, 9, 9, 9};
    mem_copy(dst, "abcd", 3);
    EXPECT_EQ(dst[0], 'a');
    EXPECT_EQ(dst[2], 'c');
    EXPECT_EQ(dst[3], 9);
}

} // namespace
