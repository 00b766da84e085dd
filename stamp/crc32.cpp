// crc32.cpp - CRC-32 as zip and PNG use it, a table lookup per byte.
#include "crc32.h"

namespace {

struct Table {
    uint32_t at[256];
};

constexpr Table make_table()
{
    Table t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        t.at[i] = crc;
    }
    return t;
}

// Worked out by the compiler and written into the program: 1 KiB of the DOS
// program's file, which the integrity check reads in less time than working
// the table out at every start took.
constexpr Table table = make_table();

uint32_t add_byte(uint32_t crc, unsigned char byte)
{
    return (crc >> 8) ^ table.at[(crc ^ byte) & 0xFFu];
}

} // namespace

uint32_t crc32_add(uint32_t crc, unsigned char byte)
{
    return add_byte(crc, byte);
}

uint32_t crc32_add_bytes(uint32_t crc, const unsigned char *p, unsigned n)
{
    // Four bytes at a time: each byte taken into the value at once, as it goes
    // low in turn, spares a load and a step per byte; LINEPICK's integrity check
    // spends its time here.
    for (; n >= 4; n -= 4, p += 4) {
        crc ^= static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        // Written out: the DOS build, which optimises for size, keeps loops as they stand.
        crc = (crc >> 8) ^ table.at[crc & 0xFFu];
        crc = (crc >> 8) ^ table.at[crc & 0xFFu];
        crc = (crc >> 8) ^ table.at[crc & 0xFFu];
        crc = (crc >> 8) ^ table.at[crc & 0xFFu];
    }
    for (; n > 0; n--, p++)
        crc = add_byte(crc, *p);
    return crc;
}
