// crc32.cpp - CRC-32 as zip and PNG use it, a table lookup per byte.
#include "crc32.h"

namespace {

// Worked out at the first use rather than written into the program, so that it
// costs DOS no bytes of the program file.
uint32_t table[256];
bool table_made;

void make_table()
{
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        table[i] = crc;
    }
    table_made = true;
}

} // namespace

uint32_t crc32_add(uint32_t crc, unsigned char byte)
{
    return crc32_add_bytes(crc, &byte, 1);
}

uint32_t crc32_add_bytes(uint32_t crc, const unsigned char *p, unsigned n)
{
    if (!table_made)
        make_table();
    // The table is asked once per call, not per byte: the loop is what LINEPICK's
    // integrity check spends its time in on a 386.
    for (const unsigned char *end = p + n; p != end; p++)
        crc = (crc >> 8) ^ table[(crc ^ *p) & 0xFFu];
    return crc;
}
