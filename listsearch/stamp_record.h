// stamp_record.h - the integrity stamp in LINEPICK's program file, as the stamp tool writes it.
#pragma once

// The record: the marker, a flag byte and the checksum, in this order.
//   marker   16 bytes  STAMP_MARKER_BYTES
//   flag      1 byte   STAMP_UNSTAMPED as linked, STAMP_STAMPED once stamped
//   value     4 bytes  CRC-32 of the whole file with these 4 bytes taken as
//                      zero, least significant byte first
// The marker occurs exactly once in a program file that can be stamped. Its
// first byte occurs nowhere else in it, so a search can start again at the byte
// that broke a partial match without looking back.
#define STAMP_MARKER_BYTES                                                                         \
    0xA5, 'L', 'I', 'N', 'E', 'P', 'I', 'C', 'K', '.', 'S', 'T', 'A', 'M', 'P', 0x5A

enum {
    STAMP_MARKER_SIZE = 16,
    STAMP_FLAG_OFFSET = STAMP_MARKER_SIZE,
    STAMP_VALUE_OFFSET = STAMP_FLAG_OFFSET + 1,
    STAMP_RECORD_SIZE = STAMP_VALUE_OFFSET + 4,
};

enum { STAMP_UNSTAMPED = 0x00, STAMP_STAMPED = 0x01 };
