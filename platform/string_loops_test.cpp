// string_loops_test.cpp - memcpy and memchr of the Windows builds against byte loops, at every
// alignment and length around their 16-byte steps.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "random.h"

namespace {

// Through a pointer, so that the compiler calls the functions instead of
// writing its own moves for them.
void *(*volatile copy)(void *, const void *, size_t) = memcpy;
void *(*volatile find)(const void *, int, size_t) = memchr;

TEST(StringLoops, CopyWritesTheBytesAndNothingAround)
{
    Random r{5};
    std::vector<unsigned char> from = search_bytes(&r, 128);
    for (unsigned at = 0; at < 16; at++)
        for (unsigned n = 0; n <= 80; n++) {
            std::vector<unsigned char> to(128, 0x55);
            EXPECT_EQ(copy(to.data() + 16 + at, from.data() + at, n), to.data() + 16 + at);
            for (unsigned i = 0; i < to.size(); i++) {
                bool inside = i >= 16 + at && i < 16 + at + n;
                ASSERT_EQ(to[i], inside ? from[i - 16] : 0x55) << "at " << at << ", n " << n;
            }
        }
}

TEST(StringLoops, FindGivesTheFirstHitWithinTheBytes)
{
    Random r{9};
    for (int round = 0; round < 3000; round++) {
        unsigned at = r.below(16);
        unsigned n = r.below(100);
        // One byte more past the end, which the search must not take.
        std::vector<unsigned char> bytes = search_bytes(&r, at + n + 1);
        const unsigned char *s = bytes.data() + at;
        unsigned char x = s[r.below(n + 1)];
        const unsigned char *first = nullptr;
        for (unsigned i = 0; i < n && first == nullptr; i++)
            if (s[i] == x)
                first = s + i;
        EXPECT_EQ(find(s, x, n), first) << "round " << round;
    }
}

} // namespace
