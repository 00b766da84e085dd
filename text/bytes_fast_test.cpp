// bytes_fast_test.cpp - the hosted byte helpers, on the C library's searches, against a
// plain loop.
#include "bytes_fast.h"

#include <gtest/gtest.h>

#include <vector>

#include "random.h"

namespace {

// Compares mem_find and mem_find_last with a simple scan over 3000 rounds of random lengths and
// bytes, expecting the same pointer, or null when the byte is absent.
TEST(BytesFast, SearchesFindWhatAPlainLoopFinds)
{
    Random r{7};
    for (int round = 0; round < 3000; round++) {
        unsigned n = r.below(300);
        std::vector<unsigned char> bytes = search_bytes(&r, n + 1);
        const unsigned char *s = bytes.data();
        // The index may be n, just past the searched range, so x can be missing from it, and an
        // empty range still has a byte to pick.
        unsigned char x = s[r.below(n + 1)];
        const unsigned char *first_x = nullptr;
        const unsigned char *last_x = nullptr;
        for (unsigned i = 0; i < n; i++)
            if (s[i] == x) {
                first_x = first_x != nullptr ? first_x : s + i;
                last_x = s + i;
            }
        EXPECT_EQ(mem_find(s, x, n), first_x) << "round " << round;
        EXPECT_EQ(mem_find_last(s, x, n), last_x) << "round " << round;
    }
}

} // namespace
