// crc32.h - CRC-32 as zip and PNG use it (reflected, polynomial EDB88320), a table lookup per byte.
#pragma once

#include <stdint.h>

constexpr uint32_t CRC32_START = 0xFFFFFFFFu;

// The running value after one more byte; start with CRC32_START.
uint32_t crc32_add(uint32_t crc, unsigned char byte);

// The running value after n more bytes, as n calls of crc32_add would give it.
uint32_t crc32_add_bytes(uint32_t crc, const unsigned char *p, unsigned n);

// The checksum of the bytes added so far.
constexpr uint32_t crc32_result(uint32_t crc)
{
    return ~crc;
}
