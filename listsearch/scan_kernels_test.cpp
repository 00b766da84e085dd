// scan_kernels_test.cpp - every set of scan kernels the processor runs, the plain loops
// included, against the definitions in scan_kernels.h. The inputs are exactly as long as
// the kernels may read, so that a read past them shows under AddressSanitizer.
#include "scan_kernels.h"

#include <gtest/gtest.h>

#include <vector>

#include "random.h"

namespace {

// A byte to look for, and a mask that lets case go: (b | mask) == want.
void some_want(Random *r, unsigned char *want, unsigned char *mask)
{
    // The mask is or'ed into the wanted byte below, so that some byte can pass whatever is drawn:
    // '\n' (0x0a) with mask 0x20 becomes 0x2a, which both 0x0a and 0x2a meet.
    static const unsigned char wants[] = {'a', 'k', ':', '\n', 0xe9, '{', 0};
    *mask = r->below(2) ? 0x20 : 0;
    *want = static_cast<unsigned char>(wants[r->below(sizeof wants)] | *mask);
}

BytePair some_pair(Random *r)
{
    BytePair p;
    // A gap of 0 puts both conditions on the same byte.
    p.gap = r->below(24);
    some_want(r, &p.want1, &p.mask1);
    some_want(r, &p.want2, &p.mask2);
    return p;
}

// Draws offsets in no order, and equal ones may occur. Sets reach to the largest of them, which
// the callers add to the length of their bytes so that a place in the last block still has its
// three bytes.
ByteTriple some_triple(Random *r, unsigned *reach)
{
    ByteTriple t;
    *reach = 0;
    for (int j = 0; j < 3; j++) {
        t.at[j] = r->below(3) == 0 ? 0 : r->below(40);
        some_want(r, &t.want[j], &t.mask[j]);
        *reach = t.at[j] > *reach ? t.at[j] : *reach;
    }
    return t;
}

// The expected values come from this function and triple_passes below rather than from a kernel,
// so the plain loops are checked like the vector sets.
bool pair_passes(const unsigned char *place, const BytePair &p)
{
    return (place[0] | p.mask1) == p.want1 && (place[p.gap] | p.mask2) == p.want2;
}

bool triple_passes(const unsigned char *place, const ByteTriple &t)
{
    bool passes = true;
    for (int j = 0; j < 3; j++)
        passes = passes && (place[t.at[j]] | t.mask[j]) == t.want[j];
    return passes;
}

class ScanKernelsTest : public testing::Test {
  protected:
    // Entries of sets from count on stay unset, so every loop over the sets ends at count.
    void SetUp() override { count = usable_scan_kernels(sets, 4); }
    const ScanKernels *sets[4];
    unsigned count = 0;
};

// Holds because usable_scan_kernels adds the sets from narrowest to widest while
// choose_scan_kernels tries them from the widest down. A new set has to take the same rank in
// both.
TEST_F(ScanKernelsTest, TheChosenSetIsTheWidestThatRuns)
{
    // An ASSERT, since with a count of 0 the index count - 1 below would wrap round.
    ASSERT_GE(count, 1u);
    EXPECT_EQ(sets[0], &PLAIN_SCAN_KERNELS);
    EXPECT_EQ(choose_scan_kernels(), sets[count - 1]);
}

TEST_F(ScanKernelsTest, FindPairFindsTheFirstPlaceThatPasses)
{
    Random r{7};
    for (int round = 0; round < 3000; round++) {
        BytePair pair = some_pair(&r);
        // The length may be 0 or no more than the gap, where nullptr is the right answer, and it
        // need not be a multiple of the 16 or 32 bytes of a vector.
        unsigned n = r.below(300);
        std::vector<unsigned char> bytes = search_bytes(&r, n);
        const unsigned char *s = bytes.data();
        const unsigned char *want = nullptr;
        // The gap is added to i rather than taken from n, so a gap above n cannot wrap: with gap
        // 10 and n 4 the loop does not run and want stays nullptr.
        for (unsigned i = 0; i + pair.gap < n && want == nullptr; i++)
            if (pair_passes(s + i, pair))
                want = s + i;
        // The bytes were drawn once for the round, so every set searches the same input and has to
        // return the very same address.
        for (unsigned k = 0; k < count; k++)
            ASSERT_EQ(sets[k]->find_pair(s, n, &pair), want)
                << sets[k]->name << ", round " << round;
    }
}

TEST_F(ScanKernelsTest, FindStopFindsTheFirstZeroByteOrCtrlZ)
{
    Random r{5};
    for (int round = 0; round < 3000; round++) {
        unsigned n = r.below(300);
        std::vector<unsigned char> bytes = search_bytes(&r, n);
        // Few of them, so that the first is often far in.
        for (auto &b : bytes)
            if ((b == 0 || b == 26) && r.below(16) != 0)
                b = 'a';
        const unsigned char *s = bytes.data();
        const unsigned char *want = nullptr;
        // Where no stop byte is left, or n is 0, want stays nullptr, which the kernels must return
        // too.
        for (unsigned i = 0; i < n && want == nullptr; i++)
            if (s[i] == 0 || s[i] == 26)
                want = s + i;
        for (unsigned k = 0; k < count; k++)
            ASSERT_EQ(sets[k]->find_stop(s, n), want) << sets[k]->name << ", round " << round;
    }
}

TEST_F(ScanKernelsTest, SpanBitsAreTheBytesAndThePairPlaces)
{
    Random r{99};
    for (int round = 0; round < 2000; round++) {
        unsigned words = 1 + r.below(6);
        BytePair pair = some_pair(&r);
        unsigned shift = r.below(64); // firsts at another offset than lines
        // Both spans lie in one buffer, and firsts reaches furthest. With shift 10, 2 words and
        // gap 5 there are 143 bytes, and the second byte of the last place is at 10 + 127 + 5 =
        // 142.
        std::vector<unsigned char> bytes = search_bytes(&r, shift + 64 * words + pair.gap);
        const unsigned char *lines = bytes.data();
        const unsigned char *firsts = bytes.data() + shift;
        bool marks = r.below(2) != 0;
        // The rows of got have the same order, and kind counts through both: 0 and 1 are asked for
        // in every round, 2 and 3 only with marks.
        unsigned long long want[4][6] = {}; // LFs, passes, CRs, colons
        for (unsigned w = 0; w < words; w++) {
            for (unsigned i = 0; i < 64; i++) {
                unsigned char c = lines[64 * w + i];
                want[0][w] |= static_cast<unsigned long long>(c == '\n') << i;
                want[1][w] |=
                    static_cast<unsigned long long>(pair_passes(firsts + 64 * w + i, pair)) << i;
                want[2][w] |= static_cast<unsigned long long>(c == '\r') << i;
                want[3][w] |= static_cast<unsigned long long>(c == ':') << i;
            }
        }
        for (unsigned k = 0; k < count; k++) {
            // Words the kernel must leave as they are where the marks are not asked for.
            unsigned long long got[4][6];
            // The pattern also shows up a kernel that ors its bits into the LF and pass words
            // instead of assigning them.
            for (auto &kind : got)
                for (auto &word : kind)
                    word = 0x5a5a5a5a5a5a5a5aull;
            sets[k]->span_bits(lines, firsts, &pair, words, got[0], got[1],
                               marks ? got[2] : nullptr, marks ? got[3] : nullptr);
            for (unsigned kind = 0; kind < 4; kind++)
                for (unsigned w = 0; w < words; w++)
                    ASSERT_EQ(got[kind][w],
                              kind < 2 || marks ? want[kind][w] : 0x5a5a5a5a5a5a5a5aull)
                        << sets[k]->name << ", round " << round << ", kind " << kind;
        }
    }
}

TEST_F(ScanKernelsTest, BlockFlags)
{
    Random r{31};
    for (int round = 0; round < 2000; round++) {
        // With 130 blocks, for example, the third word holds two blocks. With none, no word is
        // compared.
        unsigned blocks = r.below(140); // up to three words, the last one partly
        unsigned reach;
        ByteTriple t = some_triple(&r, &reach);
        std::vector<unsigned char> bytes = search_bytes(&r, 64 * blocks + reach);
        const unsigned char *s = bytes.data();
        // Few of the flag bytes, so that blocks without them are flagged by places alone.
        for (auto &b : bytes)
            if ((b == 0 || b == 26 || b == ':') && r.below(32) != 0)
                b = 'a';
        // The flag pass takes a triple whose first byte is at the place.
        t.at[0] = 0;
        unsigned long long want[3] = {};
        // Here i counts places, so i / 64 is the block: place 4200 lies in block 65, which is bit
        // 1 of word 1.
        for (unsigned i = 0; i < 64 * blocks; i++)
            if (triple_passes(s + i, t) || s[i] == 0 || s[i] == 26 || s[i] == ':')
                want[i / 64 / 64] |= 1ull << (i / 64 % 64);
        for (unsigned k = 0; k < count; k++) {
            // Starting from all ones, a word passes only if the kernel clears it, the bits past
            // the last block included, as whole words are compared.
            unsigned long long got[3] = {~0ull, ~0ull, ~0ull};
            sets[k]->flag_blocks(s, &t, blocks, got);
            for (unsigned w = 0; w < (blocks + 63) / 64; w++)
                ASSERT_EQ(got[w], want[w])
                    << sets[k]->name << ", round " << round << ", word " << w;
        }
    }
}

TEST_F(ScanKernelsTest, FlaggedBlockBits)
{
    Random r{47};
    for (int round = 0; round < 2000; round++) {
        unsigned blocks = r.below(140);
        unsigned from = r.below(100); // the blocks' first byte
        // The second choice can exceed from, so that the first blocks test places from the start
        // of the bytes. With from 30 and back 100, blocks 0 and 1 (b = 30 and 94) have base 0, and
        // block 2 (b = 158) has base 58.
        unsigned back = r.below(2) ? r.below(64) : r.below(from + 80);
        unsigned reach;
        ByteTriple t = some_triple(&r, &reach);
        std::vector<unsigned char> bytes = search_bytes(&r, from + 64 * blocks + reach);
        const unsigned char *s = bytes.data();
        // The flags are drawn without regard to the bytes: a kernel has to go by them alone,
        // taking flagged blocks with nothing in them and passing over others that hold stops or
        // colons.
        unsigned long long flags[3] = {};
        for (unsigned k = 0; k < blocks; k++)
            flags[k / 64] |= static_cast<unsigned long long>(r.below(3) == 0) << (k % 64);
        // The values 1, 2, 3 mark an entry as untouched; got starts with the same ones, so writing
        // to the entry of a block not flagged shows up as a difference.
        std::vector<BlockBits> want(blocks, BlockBits{1, 2, 3});
        FlaggedBlocks want_flagged = {0, 0, {0, 0, 0}};
        for (unsigned k = 0; k < blocks; k++) {
            if ((flags[k / 64] >> (k % 64) & 1) == 0)
                continue;
            want_flagged.count++;
            want_flagged.words |= 1ull << (k / 64);
            unsigned b = from + 64 * k;
            unsigned base = b >= back ? b - back : 0;
            // A flagged entry starts from zero, so the kernel must replace the marks and not add
            // to them.
            want[k] = BlockBits{0, 0, 0};
            for (unsigned i = 0; i < 64; i++) {
                want[k].stops |= static_cast<unsigned long long>(s[b + i] == 0 || s[b + i] == 26)
                                 << i;
                want[k].colons |= static_cast<unsigned long long>(s[b + i] == ':') << i;
                want[k].places |= static_cast<unsigned long long>(triple_passes(s + base + i, t))
                                  << i;
            }
            want_flagged.any.stops |= want[k].stops;
            want_flagged.any.colons |= want[k].colons;
            want_flagged.any.places |= want[k].places;
        }
        for (unsigned k = 0; k < count; k++) {
            std::vector<BlockBits> got(blocks, BlockBits{1, 2, 3});
            FlaggedBlocks flagged =
                sets[k]->flagged_bits(s, from, back, &t, flags, blocks, got.data());
            ASSERT_EQ(flagged.count, want_flagged.count) << sets[k]->name << ", round " << round;
            ASSERT_EQ(flagged.words, want_flagged.words) << sets[k]->name << ", round " << round;
            ASSERT_EQ(flagged.any.stops, want_flagged.any.stops) << sets[k]->name;
            ASSERT_EQ(flagged.any.colons, want_flagged.any.colons) << sets[k]->name;
            ASSERT_EQ(flagged.any.places, want_flagged.any.places) << sets[k]->name;
            // Goes through all blocks, not just the flagged ones, so that the untouched entries
            // are compared as well.
            for (unsigned b = 0; b < blocks; b++) {
                ASSERT_EQ(got[b].stops, want[b].stops) << sets[k]->name << ", round " << round;
                ASSERT_EQ(got[b].colons, want[b].colons) << sets[k]->name << ", round " << round;
                ASSERT_EQ(got[b].places, want[b].places) << sets[k]->name << ", round " << round;
            }
        }
    }
}

} // namespace
