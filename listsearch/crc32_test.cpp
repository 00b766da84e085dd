// crc32_test.cpp - CRC-32 against the published check values.
#include "crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Inverts only once, after the last byte, so an empty string gives ~0xFFFFFFFF = 0.
uint32_t crc_of(const std::string &bytes)
{
    uint32_t crc = CRC32_START;
    for (char c : bytes)
        crc = crc32_add(crc, static_cast<unsigned char>(c));
    return crc32_result(crc);
}

TEST(Crc32Test, KnownValues)
{
    EXPECT_EQ(crc_of(""), 0x00000000u);
    EXPECT_EQ(crc_of("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc_of("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // The all-ones start makes leading zero bytes count; from a start of 0 they would leave the
    // value at 0.
    EXPECT_EQ(crc_of(std::string(32, '\0')), 0x190A55ADu);
    EXPECT_EQ(crc_of(std::string(32, '\xff')), 0xFF6CAB0Bu);
}

} // namespace
