// crc32_test.cpp - CRC-32 against the published check values.
#include "crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Adds one byte per crc32_add call, so the four-byte loop plays no part here; an empty string
// leaves CRC32_START, whose complement is 0.
uint32_t crc_of(const std::string &bytes)
{
    uint32_t crc = CRC32_START;
    for (char c : bytes)
        crc = crc32_add(crc, static_cast<unsigned char>(c));
    return crc32_result(crc);
}

// The same bytes added in stretches of the given length (the last one shorter).
uint32_t crc_in_stretches(const std::string &bytes, unsigned stretch)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    uint32_t crc = CRC32_START;
    for (unsigned at = 0; at < bytes.size(); at += stretch) {
        // What is left, at least 1 because at is below the size: 9 bytes by 7 go in as 7, then 2.
        unsigned n = static_cast<unsigned>(bytes.size()) - at;
        crc = crc32_add_bytes(crc, p + at, n < stretch ? n : stretch);
    }
    return crc32_result(crc);
}

TEST(Crc32Test, KnownValues)
{
    const std::pair<std::string, uint32_t> cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xff'), 0xFF6CAB0Bu},
    };
    for (const auto &[bytes, crc] : cases) {
        EXPECT_EQ(crc_of(bytes), crc) << bytes;
        // Stretches of 1 and 2 never enter the four-byte loop of crc32_add_bytes; a full 7 takes
        // one round of it and three single bytes; 4096 exceeds every case, so a non-empty one goes
        // in whole.
        for (unsigned stretch : {1u, 2u, 7u, 4096u})
            EXPECT_EQ(crc_in_stretches(bytes, stretch), crc) << bytes << ", by " << stretch;
    }
}

} // namespace
