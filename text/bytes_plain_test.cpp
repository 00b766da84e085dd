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

TEST(BytesPlain, SearchesFindWhatTheirDefinitionsFind)
{
    Random r{11};
    for (int round = 0; round < 3000; round++) {
        unsigned n = r.below(200);
        std::vector<unsigned char> bytes = some_bytes(&r, n + 1);
        const unsigned char *s = bytes.data();
        unsigned char x = s[r.below(n + 1)];
        const unsigned char *first_x = nullptr, *last_x = nullptr;
        for (unsigned i = 0; i < n; i++) {
            if (s[i] == x) {
                first_x = first_x != nullptr ? first_x : s + i;
                last_x = s + i;
            }
        }
        EXPECT_EQ(mem_find(s, x, n), first_x) << "round " << round;
        EXPECT_EQ(mem_find_last(s, x, n), last_x) << "round " << round;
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
