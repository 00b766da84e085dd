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
    static const unsigned char few[] = {'\n', '\r', 'a', 'A', 'k', 'K', ':', 0, 26, 0xe9, '{', '['};
    std::vector<unsigned char> out(n);
    for (auto &b : out)
        b = r->below(4) == 0 ? static_cast<unsigned char>(r->next()) : few[r->below(sizeof few)];
    return out;
}

#if defined(BYTES_X86_VECTORS)

TEST(BytesFast, SearchesOfBothWidthsAndTheHelpersFindWhatAPlainLoopFinds)
{
    Random r{7};
    for (int round = 0; round < 3000; round++) {
        unsigned n = r.below(300);
        std::vector<unsigned char> bytes = some_bytes(&r, n + 1);
        const unsigned char *s = bytes.data();
        // Either of two bytes: the loops stop at a block holding one, before any hit.
        unsigned char x = s[r.below(n + 1)];
        unsigned char y = r.below(2) ? x : static_cast<unsigned char>(r.next());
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
                first_x = first_x != nullptr ? first_x : s + i;
                last_x = s + i;
            }
        EXPECT_EQ(mem_find(s, x, n), first_x) << "round " << round;
        EXPECT_EQ(mem_find_last(s, x, n), last_x) << "round " << round;
        unsigned at = either_sse2(s, n, x, y);
        EXPECT_LE(at, first) << "SSE2, round " << round;
        EXPECT_GT(at + 32, first < n ? first : n - n % 32) << "SSE2, round " << round;
        if (__builtin_cpu_supports("avx2")) {
            at = either_avx2(s, n, x, y);
            EXPECT_LE(at, first) << "AVX2, round " << round;
            EXPECT_GT(at + 64, first < n ? first : n - n % 64) << "AVX2, round " << round;
        }
    }
}

#endif

} // namespace
