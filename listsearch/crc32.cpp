// crc32.cpp - CRC-32 as zip and PNG use it, bit by bit: no table, so it costs DOS few bytes.
#include "crc32.h"

uint32_t crc32_add(uint32_t crc, unsigned char byte)
{
    crc ^= byte;
    for (int bit = 0; bit < 8; bit++)
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    return crc;
}
