// bytes_fast_test.cpp - the hosted byte helpers, on the C library's searches, against a
// plain loop.
#include "bytes_fast.h"

#include <gtest/gtest.h>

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

TEST(BytesFast, SearchesFindWhatAPlainLoopFinds)
{
    Random r{7};
    for (int round = 0; round < 3000; round++) {
        unsigned n = r.below(300);
        std::vector<unsigned char> bytes = some_bytes(&r, n + 1);
        const unsigned char *s = bytes.data();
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
